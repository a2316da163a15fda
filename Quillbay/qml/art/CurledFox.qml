import QtQuick
import Quillbay 1.0

// The curled, sleeping fox; draws into whatever frame it is given.
Rectangle {
    property real breathe: 0
    property real tailFlick: 0
    property bool eyesClosed: true

    radius: Math.min(width, height) / 2
    color: Theme.peach
}
