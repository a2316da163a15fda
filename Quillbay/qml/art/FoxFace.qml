import QtQuick
import Quillbay 1.0

// The fox's head alone, front view: eyesClosed, and happy (which wins).
FoxFaceItem {
    Accessible.ignored: true
}
