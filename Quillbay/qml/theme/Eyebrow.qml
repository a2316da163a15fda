import QtQuick
import Quillbay 1.0

// A section caption: small spaced capitals; the text itself is kept as given.
Text {
    textFormat: Text.PlainText
    color: Theme.alpha(Theme.paper, 0.6)
    font.pixelSize: 11
    font.weight: Font.DemiBold
    font.letterSpacing: 1.6
    font.capitalization: Font.AllUppercase
}
