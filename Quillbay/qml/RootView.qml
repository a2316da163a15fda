import QtQuick
import QtQuick.Window
import Quillbay 1.0

// The whole content of the main window: sidebar beside the detail column (tabs and the
// current page) over the atmosphere, the first-run welcome over all of it, and the sheets.
Item {
    id: root
    property bool reduceTransparency: Accessibility.reduceTransparency
    readonly property string currentSection: App.sidebarSectionOf(App.navigation.section)
    readonly property bool showsTabs: App.pagesOf(currentSection).length >= 2
    readonly property Item pageView: pageArea.pageView
    // Sheets wait for their window: one shown before it would never be drawn.
    readonly property bool hostShown: Window.window !== null && Window.window.visible
    // The sheet shown over the window, if any.
    readonly property int sheet: App.navigation.sheet
    readonly property Window attachedSheet: !hostShown ? null
                                          : sheet === NavigationState.SessionReview ? sessionReviewSheet
                                          : sheet === NavigationState.PlanReview ? planReviewSheet
                                          : sheet === NavigationState.Clean ? cleanSheet
                                          : sheet === NavigationState.Uninstall ? uninstallSheet : null

    // Page transitions: in from 8 below while fading in; out by fading.
    component PageSlot: Loader {
        id: slot
        width: parent.width
        height: parent.height
        transform: Translate { id: shift }

        function enter(url, animated) {
            exit.stop()
            entrance.stop()
            source = ""
            source = url
            shift.y = animated ? 8 : 0
            opacity = animated ? 0 : 1
            if (animated) entrance.restart()
        }
        function leave() {
            entrance.stop()
            exit.restart()
        }

        ParallelAnimation {
            id: entrance
            NumberAnimation { target: shift; property: "y"; to: 0; duration: 300; easing.type: Easing.OutCubic }
            NumberAnimation { target: slot; property: "opacity"; to: 1; duration: 300; easing.type: Easing.OutCubic }
        }
        SequentialAnimation {
            id: exit
            NumberAnimation { target: slot; property: "opacity"; to: 0; duration: 300; easing.type: Easing.OutCubic }
            ScriptAction { script: slot.source = "" } // qmllint disable type
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.ink
    }

    Item {
        id: content
        anchors.fill: parent

        Atmosphere {
            objectName: "atmosphere"
            anchors.fill: parent
            intensity: 1
            dawn: App.clearedProgress
            opacity: root.reduceTransparency ? 1 : 0.84
        }

        FrostPane {
            id: sidebarPane
            x: 10
            y: 10
            width: 228
            height: parent.height - 20
            radius: 26
            reduceTransparency: root.reduceTransparency

            Sidebar {
                objectName: "sidebar"
                anchors.fill: parent
            }
        }

        Item {
            id: detail
            x: sidebarPane.x + sidebarPane.width + 10
            width: parent.width - x
            height: parent.height

            Loader {
                id: tabsLoader
                objectName: "tabsLoader"
                x: 28
                y: 18
                active: root.showsTabs
                sourceComponent: SectionTabs {
                    objectName: "sectionTabs"
                    section: root.currentSection
                }
            }

            Item {
                id: pageArea
                y: root.showsTabs ? tabsLoader.y + tabsLoader.height : 0
                width: parent.width
                height: parent.height - y
                clip: true

                // A new page is a new view: leaving a page drops its view-local state. Two
                // slots take turns so the page that leaves can fade out while the next one
                // moves in.
                property int current: 0
                readonly property Item pageView: current === 0 ? slotA.item : slotB.item // qmllint disable type

                function show(page) {
                    var leaving = current === 0 ? slotA : slotB
                    var entering = current === 0 ? slotB : slotA
                    entering.enter(Views.pageSource(page), true)
                    leaving.leave()
                    current = 1 - current
                }

                Component.onCompleted: {
                    slotA.enter(Views.pageSource(App.navigation.section), false)
                    current = 0
                }

                Connections {
                    target: App.navigation
                    function onSectionChanged() { pageArea.show(App.navigation.section) }
                }

                PageSlot { id: slotA; objectName: "pageSlotA" }
                PageSlot { id: slotB; objectName: "pageSlotB" }
            }
        }
    }

    // The content blurred while the welcome shows: drawn whole, shrunk with mipmaps and
    // stretched back smoothly, which softens it about as much as a blur of 18.
    Item {
        id: blurredContent
        objectName: "blurredContent"
        anchors.fill: parent
        opacity: App.navigation.showWelcome ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 350; easing.type: Easing.OutCubic } }

        ShaderEffectSource {
            id: shrunk
            width: Math.ceil(parent.width / 9)
            height: Math.ceil(parent.height / 9)
            sourceItem: blurredContent.visible ? content : null
            hideSource: blurredContent.opacity === 1
            textureSize: Qt.size(content.width, content.height) // qmllint disable type
            mipmap: true
            smooth: true
        }
        ShaderEffectSource {
            anchors.fill: parent
            sourceItem: blurredContent.visible ? shrunk : null
            hideSource: true
            smooth: true
        }
    }

    Item {
        id: welcomeLayer
        anchors.fill: parent
        opacity: App.navigation.showWelcome ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 350; easing.type: Easing.OutCubic } }

        // Swallows clicks so nothing under the welcome can be used.
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
        }

        Loader {
            objectName: "welcomeLoader"
            anchors.fill: parent
            active: App.navigation.showWelcome || welcomeLayer.visible
            source: "welcome/WelcomeView.qml"
        }
    }

    // What "Show in Files" could not do, said for a while at the foot of the window.
    Rectangle {
        id: revealNotice
        objectName: "revealNotice"
        property string message: ""
        visible: message !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(noticeText.implicitWidth + 32, parent.width - 48)
        height: noticeText.implicitHeight + 20
        radius: 10
        color: Theme.ink
        border.width: 1
        border.color: Theme.alpha(Theme.paper, 0.25)
        Accessible.role: Accessible.AlertMessage
        Accessible.name: message

        Text {
            id: noticeText
            anchors.centerIn: parent
            width: Math.min(implicitWidth, revealNotice.parent.width - 80)
            text: revealNotice.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.paper
            font.pixelSize: Theme.textSize("callout")
        }
        Timer {
            id: noticeShown
            interval: 8000
            onTriggered: revealNotice.message = ""
        }
        Connections {
            target: Views
            function onRevealFailed(message) {
                revealNotice.message = message
                noticeShown.restart()
            }
        }
    }

    CleanSheet {
        id: cleanSheet
        objectName: "cleanSheet"
        host: root.Window.window
        visible: root.attachedSheet === cleanSheet
        onDismissed: App.dismissSheet(NavigationState.Clean)
    }

    PlanReviewSheet {
        id: planReviewSheet
        objectName: "planReviewSheet"
        host: root.Window.window
        visible: root.attachedSheet === planReviewSheet
        onDismissed: App.dismissSheet(NavigationState.PlanReview)
    }

    SessionReviewSheet {
        id: sessionReviewSheet
        objectName: "sessionReviewSheet"
        host: root.Window.window
        visible: root.attachedSheet === sessionReviewSheet
        onDismissed: App.dismissSheet(NavigationState.SessionReview)
    }

    UninstallSheet {
        id: uninstallSheet
        objectName: "uninstallSheet"
        host: root.Window.window
        visible: root.attachedSheet === uninstallSheet
        onDismissed: App.dismissSheet(NavigationState.Uninstall)
    }

    // Every showing of the session review starts with no row chosen and none ticked.
    onSheetChanged: if (sheet === NavigationState.SessionReview) sessionReviewSheet.reset()
}
