import QtQuick
import QtQuick.Controls
import Quillbay 1.0

// One build-output folder: tick, kind tile, project and kind, path and kept archives, size and
// when the project was touched, "Show in Files". The context menu says how it comes back.
ListRow {
    id: row
    required property string path
    required property string projectName
    required property string kindTitle
    required property bool safe
    required property string pathText
    required property string keptText
    required property string sizeText
    required property string touchText
    required property bool touchGreen
    required property bool checked
    required property string checkLabel
    required property string rebuild
    required property string comesBack
    signal toggle(string path)

    readonly property color rowTint: safe ? Theme.mint : Theme.amber

    highlighted: checked
    tint: rowTint
    implicitHeight: 58
    category: safe ? "developer" : "files"
    title: projectName
    detail: pathText
    detailElide: Text.ElideMiddle
    detailPixelSize: Theme.textSize("caption")
    detailTrailWidth: kept.visible ? kept.width + 6 : 0
    figure: sizeText
    figurePixelSize: 19
    figureCaption: touchText
    figureCaptionColor: touchGreen ? Theme.green : Theme.alpha(Theme.paper, 0.6)
    figureKeepsCaptionLine: true
    rightInset: 2
    Accessible.role: Accessible.ListItem
    Accessible.name: checkLabel
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && rebuild.length > 0
    ToolTip.delay: 800
    // How to rebuild: a sentence of ours.
    ToolTip.text: rebuild

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: menu.popup()
    }
    Menu {
        id: menu
        MenuItem {
            text: row.comesBack
            enabled: false
        }
        MenuItem {
            text: "Show in Files"
            onTriggered: Views.reveal(row.path)
        }
    }

    leading: CheckCircle {
        anchors.verticalCenter: parent.verticalCenter
        selected: row.checked
        tint: row.rowTint
        label: row.checkLabel
        action: function () { row.toggle(row.path) }
    }
    titleTrail: [
        Text {
            textFormat: Text.PlainText
            text: row.kindTitle
            color: Theme.alpha(Theme.paper, 0.6)
            font.pixelSize: Theme.textSize("callout")
            anchors.baseline: parent.children[0].baseline
        },
        SafetyBadge {
            visible: !row.safe
            safety: "review"
            anchors.verticalCenter: parent.verticalCenter
        }
    ]
    detailTrail: Row {
        id: kept
        visible: row.keptText.length > 0
        spacing: 3
        Symbol {
            name: "lock.shield"
            size: 10
            color: Theme.green
        }
        Text {
            textFormat: Text.PlainText
            text: row.keptText
            color: Theme.green
            font.pixelSize: Theme.textSize("caption")
        }
    }
    trailing: RevealButton {
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 44
        path: row.path
    }
}
