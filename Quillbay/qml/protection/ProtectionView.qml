import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Quillbay 1.0

// The protection check-up: the intro before anything was checked, the checking view while
// the first check runs, otherwise the report of headline, defences, health, startup items
// and findings. The only change it makes is moving a flagged item to the Trash, after asking.
Item {
    id: page
    objectName: "protectionView"
    // The page this view shows, as every page tells the root view.
    readonly property string page: "protection"

    ProtectionViewModel {
        id: vm
    }
    readonly property alias viewModel: vm
    // The foxes rest while the user is away or the window is hidden.
    readonly property bool resting: App.pill.idleStill || App.pill.windowOccluded

    EmptyState {
        id: intro
        objectName: "protectionIntro"
        anchors.fill: parent
        visible: vm.face === ProtectionViewModel.Intro
        symbol: "checkmark.shield"
        title: "A calm security check-up"
        message: "Looks at what launches with your computer, browser extensions, configuration profiles "
                 + "and apps no identified developer signed — where computer adware actually hides. "
                 + "Read-only until you choose."
        actionTitle: "Check now"
        action: function() { vm.check() }
        FoxMascot {
            parent: intro.foxSlot
            anchors.centerIn: parent
            mood: "asleep"
            size: 92
            paused: page.resting
        }
    }

    Column {
        objectName: "protectionChecking"
        anchors.centerIn: parent
        visible: vm.face === ProtectionViewModel.Checking
        spacing: 18
        FoxMascot {
            anchors.horizontalCenter: parent.horizontalCenter
            mood: "idle"
            size: 110
            paused: page.resting
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            objectName: "checkingText"
            text: "Checking what starts with your computer…"
            color: Theme.alpha(Theme.paper, 0.6)
            font.pixelSize: Theme.textSize("body")
        }
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: parent.visible
            implicitWidth: 24
            implicitHeight: 24
        }
    }

    ScrollingPage {
        id: report
        objectName: "protectionReport"
        anchors.fill: parent
        visible: vm.face === ProtectionViewModel.Report
        maxWidth: 1000 - 56
        spacing: 26

        PageHeader {
            width: parent.width
            title: "Protection"
            subtitle: vm.subtitle
            QuietButton {
                id: checkAgain
                objectName: "checkAgainButton"
                text: "Check again"
                contentItem: Row {
                    spacing: 6
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "arrow.clockwise"
                        size: 15
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: checkAgain.text
                        font: checkAgain.font
                        color: Theme.paper
                    }
                }
                enabled: !vm.checking
                opacity: enabled ? 1 : 0.45
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: "Check again"
                onClicked: vm.check()
                FocusRing { corner: height / 2 }
            }
        }

        // The headline card.
        Item {
            objectName: "headlineCard"
            width: parent.width
            height: Math.max(headlineFox.height, headline.implicitHeight) + 40
            Accessible.role: Accessible.StaticText
            Accessible.name: vm.headlineTitle
            Stagger { index: 0; step: 0.07 }
            Surface {
                anchors.fill: parent
                corner: 20
                tint: Theme.mint
            }
            FoxMascot {
                id: headlineFox
                x: 20
                anchors.verticalCenter: parent.verticalCenter
                size: 96
                mood: vm.happyFox ? "happy" : "idle"
                paused: page.resting
            }
            Column {
                id: headline
                x: headlineFox.x + headlineFox.width + 22
                width: parent.width - x - 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Text {
                    textFormat: Text.PlainText
                    objectName: "headlineTitle"
                    width: parent.width
                    text: vm.headlineTitle
                    color: Theme.paper
                    font.pixelSize: 28
                    wrapMode: Text.WordWrap
                }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    text: vm.headlineExplanation
                    color: Theme.alpha(Theme.paper, 0.6)
                    font.pixelSize: Theme.textSize("callout")
                    wrapMode: Text.WordWrap
                }
            }
        }

        // The defences.
        Column {
            objectName: "defences"
            visible: vm.posture.count > 0
            width: parent.width
            spacing: 10
            Eyebrow {
                leftPadding: 4
                objectName: "defencesTitle"
                text: "Your computer's defences"
            }
            Flow {
                id: tiles
                // As many columns of at least 250 as fit, 10 apart.
                readonly property int columns: Math.max(1, Math.floor((width + 10) / 260))
                readonly property real tileWidth: (width - (columns - 1) * 10) / columns
                width: parent.width
                spacing: 10
                Repeater {
                    model: vm.posture
                    PostureTile {
                        id: postureTile
                        required title
                        required detail
                        required mark
                        required tint
                        required showsTurnOn
                        required property int index
                        required property string checkId
                        required property string settingsUrl
                        width: tiles.tileWidth
                        onTurnOn: vm.openSettings(settingsUrl)
                        Stagger { index: postureTile.index + 1; step: 0.05 }
                    }
                }
            }
        }

        HealthCard {
            objectName: "healthCard"
            visible: vm.hasHealth
            width: parent.width
            viewModel: vm
            Stagger { index: 7; step: 0.07 }
        }

        StartupCard {
            objectName: "startupCard"
            visible: vm.startupCount > 0
            width: parent.width
            viewModel: vm
            Stagger { index: 8; step: 0.07 }
        }

        Column {
            objectName: "worthALook"
            visible: vm.flagged.count > 0
            width: parent.width
            spacing: 10
            Eyebrow {
                leftPadding: 4
                text: "Worth a look"
            }
            Repeater {
                model: vm.flagged
                SecurityRow {
                    width: report.column.width
                    onOpenSettings: url => vm.openSettings(url)
                    onTrash: findingId => vm.askToTrash(findingId)
                }
            }
        }

        Column {
            id: everything
            objectName: "everythingElse"
            width: parent.width
            spacing: 10
            property bool showAll: false

            T.AbstractButton {
                id: disclosure
                objectName: "disclosureRow"
                width: implicitContentWidth + 8
                height: Math.max(30, implicitContentHeight)
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: vm.everythingElseTitle
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: everything.showAll = !everything.showAll
                contentItem: Row {
                    leftPadding: 4
                    spacing: 8
                    Eyebrow {
                        anchors.verticalCenter: parent.verticalCenter
                        text: vm.everythingElseTitle
                    }
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron.right"
                        size: 10
                        font.weight: Font.DemiBold
                        color: Theme.alpha(Theme.paper, 0.4)
                        rotation: everything.showAll ? 90 : 0
                        Behavior on rotation { NumberAnimation { duration: 350; easing.type: Easing.OutCubic } }
                    }
                }
                FocusRing { corner: 6 }
            }
            Repeater {
                model: everything.showAll ? vm.others : null
                SecurityRow {
                    width: report.column.width
                    onOpenSettings: url => vm.openSettings(url)
                    onTrash: findingId => vm.askToTrash(findingId)
                }
            }
        }
    }

    TrashConfirmDialog {
        id: confirmation
        objectName: "trashConfirmation"
        heading: vm.confirmTitle
        message: vm.confirmMessage
        confirmText: "Move to Trash"
        onConfirmed: vm.confirmTrash()
        onCancelled: vm.cancelTrash()
    }
    Connections {
        target: vm
        function onConfirmChanged() {
            if (vm.confirming) confirmation.open()
            else if (confirmation.opened) confirmation.close()
        }
    }
}
