import QtQuick
import Quillbay 1.0

// One item in the Trash that can be put back: its name and folder, size, age and the
// "Put back" button.
Item {
    id: row
    required property string recordId
    required property string label
    required property string folder
    required property string size
    required property string date

    signal putBack(string recordId)

    implicitHeight: Math.max(texts.implicitHeight, button.implicitHeight) + 12

    Symbol {
        id: mark
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        name: "arrow.uturn.backward.circle"
        size: 15
        color: Theme.accent
        horizontalAlignment: Text.AlignHCenter
    }
    Column {
        id: texts
        anchors.left: mark.right
        anchors.leftMargin: 12
        anchors.right: sizeText.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1
        Text {
            textFormat: Text.PlainText
            objectName: "label"
            width: parent.width
            text: row.label
            color: Theme.paper
            font.pixelSize: Theme.textSize("callout")
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            textFormat: Text.PlainText
            objectName: "folder"
            width: parent.width
            text: row.folder
            color: Theme.alpha(Theme.paper, 0.4)
            font.pixelSize: Theme.textSize("caption")
            elide: Text.ElideMiddle
            maximumLineCount: 1
        }
    }
    Text {
        id: sizeText
        textFormat: Text.PlainText
        objectName: "size"
        anchors.right: dateText.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: row.size
        color: Theme.alpha(Theme.paper, 0.6)
        font.pixelSize: Theme.textSize("caption")
    }
    Text {
        id: dateText
        textFormat: Text.PlainText
        anchors.right: button.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 90
        horizontalAlignment: Text.AlignRight
        text: row.date
        color: Theme.alpha(Theme.paper, 0.4)
        font.pixelSize: Theme.textSize("caption")
        elide: Text.ElideLeft
    }
    QuietButton {
        id: button
        objectName: "putBackButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: "Put back"
        font.pixelSize: 12
        leftPadding: 12
        rightPadding: 12
        implicitHeight: 28
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: "Put back " + row.label
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        onClicked: row.putBack(row.recordId)

        FocusRing {
            corner: height / 2
        }
    }
}
