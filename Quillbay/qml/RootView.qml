import QtQuick
import Quillbay 1.0

Item {
    Text {
        anchors.centerIn: parent
        color: "white"
        text: App.pageTitle(App.section)
    }
}
