import QtQuick
import Quillbay 1.0

// A recipe's safety as a chip: "safe" or "review".
StatusChip {
    property string safety: "safe"

    kind: safety === "review" ? "checkFirst" : "safe"
    followsContrast: false
}
