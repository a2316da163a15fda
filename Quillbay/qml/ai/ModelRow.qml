import QtQuick
import Quillbay 1.0

// A local model or an extra worktree: tick (or a lock when kept), tile, name and detail, size
// and date, why button and "Show in Files".
ListRow {
    id: row
    required property string key
    required property string itemId
    required property string label
    required property string sizeText
    required property string dateLine
    required property string path
    required property bool kept
    required property bool checked
    required property bool enabled
    property QtObject whySource: null
    signal toggle(string itemId)

    implicitHeight: 56
    opacity: kept ? 0.78 : 1
    category: "ai"
    title: label
    titleElide: Text.ElideMiddle
    titleTrailWidth: chip.width + 8
    detailElide: Text.ElideRight
    figure: sizeText
    figureColor: kept ? Theme.alpha(Theme.paper, 0.6) : Theme.paper
    figureCaption: dateLine
    Accessible.role: Accessible.ListItem
    Accessible.name: label

    leading: Item {
        width: 44
        height: 44
        anchors.verticalCenter: parent.verticalCenter
        Symbol {
            visible: row.kept
            anchors.centerIn: parent
            name: "lock.fill"
            size: 12
            color: Theme.alpha(Theme.paper, 0.35)
        }
        CheckCircle {
            visible: !row.kept
            selected: row.checked
            tint: Theme.amber
            label: row.label
            enabled: row.enabled
            opacity: enabled ? 1 : 0.4
            action: function () { row.toggle(row.itemId) }
        }
    }
    titleTrail: StatusChip {
        id: chip
        kind: row.kept ? "keep" : "checkFirst"
        anchors.verticalCenter: parent.verticalCenter
    }
    trailing: [
        WhyButton {
            anchors.verticalCenter: parent.verticalCenter
            source: row.whySource
            key: row.key
            path: row.path
        },
        Item {
            width: 36
            height: 36
            anchors.verticalCenter: parent.verticalCenter
            RevealButton {
                visible: row.path.length > 0
                path: row.path
            }
        }
    ]
}
