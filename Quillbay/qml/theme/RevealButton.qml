import QtQuick
import Quillbay 1.0

// "Show in Files": shows `path` selected in the file manager. Secondary style at rest.
HoverTintButton {
    property string path: ""

    objectName: "revealButton"
    symbol: "magnifyingglass"
    help: "Show in Files"
    restColor: Theme.alpha(Theme.paper, 0.6)
    hoverTint: Theme.paper
    enabled: path.length > 0
    onClicked: Views.reveal(path)
}
