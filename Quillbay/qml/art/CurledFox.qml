import QtQuick
import Quillbay 1.0

// The fox asleep, curled into a ring with its tail around its nose: a still drawing of
// breathe (−1 … 1), tailFlick (degrees) and eyesClosed. FoxMascot animates it.
CurledFoxItem {
    Accessible.ignored: true
}
