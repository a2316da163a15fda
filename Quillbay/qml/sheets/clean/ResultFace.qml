import QtQuick
import QtQuick.Controls
import Quillbay 1.0

// The clean sheet after the clean: the happy fox (a plain one when nothing came back and
// something failed), "Cleared" and how much, the figures
// measured on the disk, the note on free space, the report's summary, what could not be
// removed (behind a disclosure) and "Done". Without a report only "Done".
Column {
    id: face
    required property CleanSheetViewModel sheet
    property bool failuresOpen: false

    signal done()

    padding: 32
    spacing: 18
    width: 560

    FoxMascot {
        visible: face.sheet.hasReport
        anchors.horizontalCenter: parent.horizontalCenter
        mood: face.sheet.foxMood
        size: 110
        // The sheet may stay open long after the clean: the fox rests once the user is away.
        paused: App.pill.idleStill
        width: 110
        height: 110
    }
    Column {
        visible: face.sheet.hasReport
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 4
        Text {
            textFormat: Text.PlainText
            objectName: "clearedWord"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Cleared"
            color: Theme.alpha(Theme.paper, 0.6)
            font.pixelSize: Theme.textSize("body")
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        SizeText {
            anchors.horizontalCenter: parent.horizontalCenter
            bytes: face.sheet.estimated
            size: 54
            weight: Font.Light
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: "by the size of what was removed or moved to the Trash"
            color: Theme.alpha(Theme.paper, 0.6)
            font.pixelSize: Theme.textSize("caption")
        }
    }
    Row {
        visible: face.sheet.hasReport
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 28
        Repeater {
            model: face.sheet.figures
            delegate: Column {
                id: figure
                required property string title
                required property string value
                spacing: 2
                Accessible.role: Accessible.StaticText
                Accessible.name: title + ": " + value
                Text {
                    textFormat: Text.PlainText
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: figure.value
                    color: Theme.paper
                    font.pixelSize: Theme.textSize("title3")
                    font.weight: Font.DemiBold
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: figure.title
                    color: Theme.alpha(Theme.paper, 0.6)
                    font.pixelSize: Theme.textSize("caption")
                }
            }
        }
    }
    Text {
        textFormat: Text.PlainText
        visible: face.sheet.hasReport
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(440, implicitWidth)
        text: "\u201cFree space changed\u201d is the whole disk before and after \u2014 other apps and downloads affect it too."
        color: Theme.alpha(Theme.paper, 0.4)
        font.pixelSize: Theme.textSize("caption2")
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    Row {
        visible: face.sheet.hasReport && face.sheet.summary.length > 0
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 6
        Symbol {
            name: "info.circle"
            size: Theme.textSize("callout") + 1
            color: Theme.alpha(Theme.paper, 0.6)
        }
        Text {
            textFormat: Text.PlainText
            width: Math.min(440 - 24, implicitWidth)
            text: face.sheet.summary
            color: Theme.alpha(Theme.paper, 0.6)
            font.pixelSize: Theme.textSize("callout")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }
    Column {
        visible: face.sheet.hasReport && face.sheet.failureTitle.length > 0
        width: 560 - 64
        spacing: 6
        Item {
            objectName: "failuresToggle"
            width: failureHeader.implicitWidth
            height: failureHeader.implicitHeight
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: face.sheet.failureTitle
            Accessible.onPressAction: face.failuresOpen = !face.failuresOpen
            Keys.onSpacePressed: face.failuresOpen = !face.failuresOpen
            Row {
                id: failureHeader
                spacing: 6
                Symbol {
                    name: "chevron.right"
                    size: 11
                    rotation: face.failuresOpen ? 90 : 0
                    color: Theme.alpha(Theme.paper, 0.6)
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    textFormat: Text.PlainText
                    text: face.sheet.failureTitle
                    color: Theme.paper
                    font.pixelSize: Theme.textSize("callout")
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: face.failuresOpen = !face.failuresOpen
            }
            FocusRing { corner: 4 }
        }
        ScrollView {
            visible: face.failuresOpen
            width: parent.width
            height: Math.min(120, failureList.implicitHeight)
            clip: true
            Column {
                id: failureList
                width: parent.width
                spacing: 4
                Repeater {
                    model: face.sheet.failures
                    delegate: Text {
                        id: failureLine
                        textFormat: Text.PlainText
                        required property string line
                        width: failureList.width
                        text: line
                        color: Theme.alpha(Theme.paper, 0.6)
                        font.pixelSize: Theme.textSize("caption")
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        Accessible.role: Accessible.StaticText
                        Accessible.name: line
                        // A line cut at two lines shows whole under the pointer.
                        HoverHandler { id: lineHover }
                        PlainToolTip {
                            visible: failureLine.truncated && lineHover.hovered
                            text: failureLine.line
                        }
                    }
                }
            }
        }
    }
    GlowButton {
        objectName: "doneButton"
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Done"
        font.pixelSize: Theme.textSize("headline")
        leftPadding: 30
        rightPadding: 30
        implicitHeight: 40
        Accessible.role: Accessible.Button
        Accessible.name: text
        onClicked: face.done()
        FocusRing { corner: height / 2 }
    }
}
