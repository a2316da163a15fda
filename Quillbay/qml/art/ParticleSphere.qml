import QtQuick
import Quillbay 1.0

// The globe of dots: freeFraction (0 … 1), mode ("idle", "scanning", "cleaning" with
// progress, "done") and count (read once, when it first appears).
ParticleSphereItem {
    Accessible.ignored: true
}
