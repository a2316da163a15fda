import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Quillbay 1.0

// One clickable row of the overview's summary: icon tile, title with an optional badge,
// a one-line caption and, at the trailing edge, the figure, a spinner while it is measured,
// or nothing, then a chevron. When the figure arrives (loading true → false) the row lands
// once: the icon swells and the card glows.
T.AbstractButton {
    id: row
    required property string symbol
    property var colors: []
    required property string title
    required property string caption
    required property double bytes
    required property string prefix
    required property bool loading
    required property bool showsBytes
    required property string badge  // "" for none
    property bool small: false
    property bool reduceMotion: Accessibility.reduceMotion

    // The landing's phase, 0 to 1; s = sin(π × landed) rises to 1 and falls back.
    property real landed: 0
    readonly property real swell: Math.sin(Math.PI * landed)
    property bool wasLoading: loading

    signal landingStarted()

    onLoadingChanged: {
        if (wasLoading && !loading && !reduceMotion) {
            landing.stop()
            landed = 0
            landing.start()
            landingStarted()
        }
        wasLoading = loading
    }

    implicitWidth: 440
    implicitHeight: Math.max(small ? 42 : 48, line.implicitHeight + 12)
    hoverEnabled: true
    activeFocusOnTab: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: caption
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    NumberAnimation {
        id: landing
        target: row
        property: "landed"
        from: 0
        to: 1
        duration: 900
        easing.type: Easing.OutCubic
    }

    background: Item {
        Rectangle {
            // The glow under the card while it lands.
            anchors.fill: parent
            anchors.margins: -6
            radius: 22
            color: Theme.alpha(Theme.accent, 0.12 * row.swell)
            visible: row.swell > 0.01
        }
        Surface {
            anchors.fill: parent
            corner: 16
            tint: Theme.accent
        }
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: "transparent"
            border.width: 1
            border.color: Theme.alpha(Theme.accent, 0.55 * row.swell)
            visible: row.swell > 0.01
        }
    }

    contentItem: Item {}

    Item {
        anchors.fill: parent

        Row {
            id: line
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 14

            IconTile {
                id: tile
                anchors.verticalCenter: parent.verticalCenter
                symbol: row.symbol
                colors: row.colors
                size: 32
                scale: 1 + 0.12 * row.swell
            }
            Column {
                id: texts
                anchors.verticalCenter: parent.verticalCenter
                width: line.width - tile.width - trailing.width - 3 * line.spacing
                spacing: 2
                Row {
                    spacing: 6
                    Text {
                        textFormat: Text.PlainText
                        objectName: "rowTitle"
                        text: row.title
                        color: Theme.paper
                        font.pixelSize: 14
                        font.weight: Font.Medium
                    }
                    Rectangle {
                        visible: row.badge !== ""
                        anchors.verticalCenter: parent.verticalCenter
                        width: badgeText.implicitWidth + 10
                        height: badgeText.implicitHeight + 2
                        radius: height / 2
                        color: Theme.alpha(Theme.amber, 0.18)
                        Text {
                            id: badgeText
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: row.badge
                            color: Theme.amber
                            font.pixelSize: 9
                            font.weight: Font.Bold
                            font.letterSpacing: 0.6
                        }
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "rowCaption"
                    width: parent.width
                    text: row.caption
                    color: Theme.alpha(Theme.paper, 0.6)
                    font.pixelSize: 12
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            Row {
                id: trailing
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                BusyIndicator {
                    objectName: "rowSpinner"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.loading
                    running: row.loading
                    implicitWidth: 18
                    implicitHeight: 18
                    padding: 0
                }
                SizeText {
                    objectName: "rowSize"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !row.loading && row.showsBytes
                    bytes: row.bytes
                    size: 22
                    prefix: row.bytes > 0 ? row.prefix : ""
                    weight: Font.Light
                }
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron.right"
                    size: 11
                    color: Theme.alpha(Theme.paper, 0.35)
                }
            }
        }
    }

    FocusRing { corner: 16 }
}
