import QtQuick
import Quillbay 1.0

// A section caption, shown in capitals whatever `text` holds.
Text {
    color: Qt.rgba(Theme.paper.r, Theme.paper.g, Theme.paper.b, 0.6)
    font.pixelSize: 11
    font.weight: Font.DemiBold
    font.letterSpacing: 1.6
    font.capitalization: Font.AllUppercase
}
