import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Quillbay 1.0

// The settings form: 480 × 600 whatever its window offers, its sections scrolling inside.
// Every toggle writes the model or the user defaults at once; the login item and the
// coding-session hooks are read again each time the form comes on screen.
Item {
    id: settings
    objectName: "settingsView"
    implicitWidth: 480
    implicitHeight: 600

    SettingsViewModel { id: viewModel }
    readonly property alias viewModel: viewModel

    function appeared() {
        viewModel.refreshLoginItem()
        sessionSection.sessions.refresh()
    }
    Component.onCompleted: appeared()
    Connections {
        target: settings.Window.window
        function onVisibleChanged() {
            if (settings.Window.window && settings.Window.window.visible) settings.appeared()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.ink
    }

    Flickable {
        id: form
        objectName: "settingsForm"
        // At most the window: on a small screen the window is smaller and the form scrolls.
        width: Math.min(480, parent.width)
        height: Math.min(600, parent.height)
        anchors.centerIn: parent
        contentWidth: width
        contentHeight: sections.implicitHeight + 28
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: sections
            x: 20
            y: 14
            width: form.width - 40
            spacing: 10

            SessionSettingsSection {
                id: sessionSection
                width: sections.width
            }

            SettingsSection {
                title: "General"
                width: sections.width
                SettingsToggle {
                    objectName: "loginToggle"
                    text: "Open Quillbay at login"
                    checked: viewModel.loginItem
                    onToggled: viewModel.setLoginItem(checked)
                }
                Caption {
                    objectName: "loginError"
                    visible: text.length > 0
                    text: viewModel.loginError
                    color: Theme.amber
                }
                Caption {
                    objectName: "loginCaption"
                    text: "Starts quietly in the tray — no window, no scan until you ask."
                }
            }

            SettingsSection {
                title: "Activity pill"
                width: sections.width
                SettingsToggle {
                    objectName: "pillToggle"
                    text: "Show activity at the top of the screen"
                    checked: App.settings.pillEnabled
                    onToggled: App.settings.pillEnabled = checked
                }
                SettingsToggle {
                    objectName: "restingToggle"
                    text: "Keep a quiet pill there between scans"
                    enabled: App.settings.pillEnabled
                    checked: App.settings.pillResting
                    onToggled: App.settings.pillResting = checked
                }
                Caption {
                    text: "Scans and cleanups appear as a live pill at the top of the screen."
                }
            }

            SettingsSection {
                title: "Tray"
                width: sections.width
                SettingsToggle {
                    objectName: "trayToggle"
                    text: "Show free space next to the fox"
                    checked: App.settings.trayShowsFree
                    onToggled: App.settings.trayShowsFree = checked
                }
                Caption {
                    text: "The free space shows when you point at the fox in the tray."
                }
            }

            SettingsSection {
                title: "Sound"
                width: sections.width
                SettingsToggle {
                    objectName: "soundToggle"
                    text: "Sound effects"
                    checked: Sound.enabled
                    onToggled: Sound.enabled = checked
                }
                Row {
                    spacing: 8
                    FormButton { small: true; text: "Scan"; onClicked: Sound.play("scanStart") }
                    FormButton { small: true; text: "Done"; onClicked: Sound.play("scanDone") }
                    FormButton { small: true; text: "Cleaned"; onClicked: Sound.play("cleanDone") }
                    FormButton { small: true; text: "Big clean"; onClicked: Sound.play("bigCleanDone") }
                }
            }

            SettingsSection {
                title: "Low space alert"
                width: sections.width
                Item {
                    width: parent ? parent.width : 0
                    height: Math.max(sliderLabel.implicitHeight, slider.implicitHeight)
                    Text {
                        id: sliderLabel
                        textFormat: Text.PlainText
                        objectName: "lowSpaceLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: viewModel.lowSpaceLabel(App.settings.lowSpaceAlertGB)
                        color: Theme.paper
                        font.pixelSize: Theme.textSize("body")
                    }
                    Slider {
                        id: slider
                        objectName: "lowSpaceSlider"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - sliderLabel.implicitWidth - 16
                        from: viewModel.lowSpaceMinimum
                        to: viewModel.lowSpaceMaximum
                        stepSize: viewModel.lowSpaceStep
                        snapMode: Slider.SnapAlways
                        value: App.settings.lowSpaceAlertGB
                        activeFocusOnTab: true
                        palette.dark: Theme.mint
                        palette.midlight: Theme.alpha("white", 0.16)
                        palette.light: Theme.paper
                        Accessible.role: Accessible.Slider
                        Accessible.name: sliderLabel.text
                        onMoved: App.settings.lowSpaceAlertGB = value
                        FocusRing { corner: 6 }
                    }
                }
            }

            SettingsSection {
                title: "About"
                width: sections.width
                Item {
                    width: parent ? parent.width : 0
                    height: versionValue.implicitHeight
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Version " + viewModel.versionText
                    Text {
                        textFormat: Text.PlainText
                        text: "Version"
                        color: Theme.paper
                        font.pixelSize: Theme.textSize("callout")
                    }
                    Text {
                        id: versionValue
                        textFormat: Text.PlainText
                        objectName: "versionText"
                        anchors.right: parent.right
                        text: viewModel.versionText
                        color: Theme.alpha(Theme.paper, 0.6)
                        font.pixelSize: Theme.textSize("callout")
                    }
                }
                IconLabel {
                    objectName: "aboutPromise"
                    symbol: "network.slash"
                    text: "Works entirely on your computer — no network, no account, no analytics. "
                          + "Nothing about your files ever leaves it."
                }
            }

            SettingsSection {
                title: "Safety"
                width: sections.width
                IconLabel {
                    symbol: "lock.shield"
                    text: "Never touches documents, photos, mail, messages, keyrings or system files."
                }
                IconLabel { symbol: "trash"; text: "Caches are deleted; your files and apps go to the Trash." }
                IconLabel { symbol: "app.badge"; text: "Skips anything belonging to an app that is open." }
            }
        }
    }
}
