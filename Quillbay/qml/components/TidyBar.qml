import QtQuick
import QtQuick.Layouts
import Quillbay 1.0

// The floating bar under the lists of findings: how much is ticked and in how many
// findings, "Select safe only", and "Review & tidy" (Ctrl+Return), which opens the clean
// sheet. It works on the one selection the whole application shares; place it at the
// bottom of a page.
Item {
    id: bar
    readonly property double selectedBytes: tidy.selectedBytes
    readonly property string groupsText: tidy.groupsText
    readonly property bool reviewEnabled: tidy.reviewEnabled
    // The list the bar floats over, seen blurred through it.
    property Item backdrop: null

    // After the bar changed the ticks or opened the review.
    signal safeOnlySelected()
    signal reviewOpened()

    implicitWidth: row.implicitWidth + 44 + 48
    implicitHeight: row.implicitHeight + 28 + 16

    function selectSafeOnly() {
        tidy.selectSafeOnly()
        bar.safeOnlySelected()
    }
    function review() {
        if (!tidy.reviewEnabled) return
        tidy.reviewTidy()
        bar.reviewOpened()
    }

    TidyBarViewModel { id: tidy }

    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: tidy.reviewEnabled
        context: Qt.WindowShortcut
        onActivated: bar.review()
    }

    Item {
        id: pane
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.bottomMargin: 16

        BarGlass {
            anchors.fill: parent
            radius: 26
            backdrop: bar.backdrop
        }

        RowLayout {
            id: row
            anchors.fill: parent
            anchors.leftMargin: 22
            anchors.rightMargin: 22
            anchors.topMargin: 14
            anchors.bottomMargin: 14
            spacing: 16

            Column {
                spacing: 2
                SizeText {
                    objectName: "selectedSize"
                    bytes: tidy.selectedBytes
                    size: 26
                    weight: Font.Light
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "groupsText"
                    text: tidy.groupsText
                    color: Theme.alpha(Theme.paper, 0.6)
                    font.pixelSize: Theme.textSize("caption")
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Item { Layout.fillWidth: true }
            QuietButton {
                objectName: "selectSafeOnly"
                text: "Select safe only"
                Accessible.role: Accessible.Button
                Accessible.name: text
                onClicked: bar.selectSafeOnly()
                FocusRing { corner: height / 2 }
            }
            ReviewTidyButton {
                id: reviewButton
                objectName: "reviewTidy"
                enabled: tidy.reviewEnabled
                implicitHeight: 36
                symbolSize: 15
                gap: 6
                font.pixelSize: Theme.textSize("headline")
                onClicked: bar.review()
            }
        }
    }
}
