import QtQuick
import QtQuick.Controls
import Quillbay 1.0

// One project's leftovers together, ticked and unticked as a whole.
ListRow {
    id: row
    required property int index
    required property string name
    required property string sizeText
    required property string activity
    required property bool activityTertiary
    required property bool folderGone
    required property int checkState
    required property string help
    signal toggle(int index)

    implicitHeight: 56
    category: "ai"
    title: name
    figure: sizeText
    figureCaption: activity
    figureCaptionColor: Theme.alpha(Theme.paper, activityTertiary ? 0.35 : 0.6)
    rightInset: 12
    Accessible.role: Accessible.ListItem
    Accessible.name: name
    Accessible.description: help
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered
    ToolTip.delay: 800
    // The item count, ours.
    ToolTip.text: help

    leading: CheckCircle {
        anchors.verticalCenter: parent.verticalCenter
        selected: row.checkState === AIWorkspaceViewModel.SomeTicked ? null
                                  : row.checkState === AIWorkspaceViewModel.AllTicked
        tint: Theme.amber
        label: row.name
        action: function () { row.toggle(row.index) }
    }
    titleTrail: FolderGoneChip {
        visible: row.folderGone
        anchors.verticalCenter: parent.verticalCenter
    }
}
