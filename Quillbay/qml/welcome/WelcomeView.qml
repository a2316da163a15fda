import QtQuick
import Quillbay 1.0

// The first-run welcome over the blurred window: the fox, what the application promises,
// the Full Disk Access card and two buttons. Either button writes `welcomed` first and then
// puts the welcome away; "Start my first scan" (also Return) then starts the scan.
Item {
    id: welcome
    objectName: "welcome"

    readonly property WelcomeViewModel viewModel: welcomeModel

    WelcomeViewModel {
        id: welcomeModel
    }

    Component.onCompleted: forceActiveFocus()
    Keys.onReturnPressed: welcomeModel.startFirstScan()
    Keys.onEnterPressed: welcomeModel.startFirstScan()

    // Darkens the blurred window beneath.
    Rectangle {
        anchors.fill: parent
        color: Theme.alpha(Theme.ink, 0.45)
    }

    FrostPane {
        id: pane
        objectName: "welcomeCard"
        anchors.centerIn: parent
        width: 560
        height: card.implicitHeight + 76
        radius: 30

        Rectangle {
            anchors.fill: parent
            radius: 30
            color: Theme.alpha(Theme.ink, 0.7)
        }

        Column {
            id: card
            x: 44
            y: 38
            width: parent.width - 88
            spacing: 22

            Item {
                width: parent.width
                height: 120
                Stagger { index: 0; step: 0.07 }
                FoxMascot {
                    anchors.centerIn: parent
                    mood: "idle"
                    size: 120
                    paused: App.pill.idleStill || App.pill.windowOccluded
                }
            }

            Column {
                width: parent.width
                spacing: 8
                Stagger { index: 1; step: 0.07 }
                Text {
                    textFormat: Text.PlainText
                    objectName: "welcomeHeadline"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Let's make some room."
                    color: Theme.paper
                    font.pixelSize: 34
                    font.weight: Font.Light
                    font.letterSpacing: -0.4
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "welcomeText"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(440, parent.width)
                    text: "Quillbay finds what your computer can safely let go of, explains every item, and checks how much space really came back. Nothing is removed until you say so."
                    color: Theme.alpha(Theme.paper, 0.6)
                    font.pixelSize: 14
                    lineHeight: 1.2
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                }
            }

            Surface {
                id: accessCard
                objectName: "accessCard"
                width: parent.width
                height: accessRow.implicitHeight + 32
                corner: 20
                tint: Theme.accent
                Stagger { index: 2; step: 0.07 }

                Row {
                    id: accessRow
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 32
                    spacing: 14

                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 30
                        horizontalAlignment: Text.AlignHCenter
                        name: welcomeModel.accessSymbol
                        size: 22
                        color: welcomeModel.face === WelcomeViewModel.FullAccess ? Theme.accent : Theme.amber
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: accessRow.width - 30 - accessRow.spacing
                        spacing: 3
                        Text {
                            textFormat: Text.PlainText
                            objectName: "accessTitle"
                            text: welcomeModel.accessTitle
                            color: Theme.paper
                            font.pixelSize: 14
                            font.weight: Font.Medium
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            text: welcomeModel.accessBody
                            color: Theme.alpha(Theme.paper, 0.6)
                            font.pixelSize: 13
                            wrapMode: Text.WordWrap
                        }
                    }
                }
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12
                Stagger { index: 3; step: 0.07 }
                QuietButton {
                    id: notNow
                    objectName: "notNowButton"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Not now"
                    activeFocusOnTab: true
                    onClicked: welcomeModel.notNow()
                    FocusRing { corner: notNow.height / 2 }
                }
                GlowButton {
                    id: startScan
                    objectName: "startScanButton"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Start my first scan"
                    tint: Theme.accent
                    activeFocusOnTab: true
                    onClicked: welcomeModel.startFirstScan()
                    FocusRing { corner: startScan.height / 2 }
                }
            }
        }
    }
}
