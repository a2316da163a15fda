import QtQuick
import Quillbay 1.0

// A page that is not built yet: its title where the page header goes.
Item {
    property string page: ""

    Text {
        objectName: "pageTitle"
        x: 28
        y: 28
        text: App.pageTitle(parent.page)
        color: Theme.paper
        font.pixelSize: 36
        font.weight: Font.Light
    }
}
