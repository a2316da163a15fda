import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillbay 1.0

// The home page: the particle sphere with the free space and the fox on its orbit beside
// the volume line, headline, subtitle and the summary rows (or, before any result, the
// feature tiles); under it the ledger strip and the access banner; at the bottom the scan
// controls. It fills the window without scrolling. Everything it shows comes from
// OverviewViewModel; its actions go back through it.
Item {
    id: page
    objectName: "overviewPage"
    readonly property string page: "overview"

    readonly property OverviewViewModel viewModel: overview
    readonly property bool compact: overview.compact
    // The page's keys (Escape stops, Ctrl+Return tidies) rest while a sheet or the welcome
    // is open; popovers block them through Qt's own popup rule.
    readonly property bool keysBlocked: App.navigation.showWelcome
                                        || App.navigation.sheet !== NavigationState.None

    // The overview draws no page header; its title is still there for assistive technology.
    Text {
        textFormat: Text.PlainText
        objectName: "pageTitle"
        visible: false
        text: App.pageTitle(page.page)
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    // Decorative motion rests while the user is away or the window is hidden (each drawing
    // decides which of its modes may rest).
    readonly property bool resting: App.pill.idleStill || App.pill.windowOccluded

    OverviewViewModel {
        id: overview
        pageWidth: page.width
        pageHeight: page.height
    }

    Shortcut {
        objectName: "stopShortcut"
        sequence: "Escape"
        enabled: overview.showsStop && !page.keysBlocked
        onActivated: overview.stopScan()
    }
    Shortcut {
        objectName: "tidyShortcut"
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: overview.tidyText !== "" && !page.keysBlocked
        onActivated: overview.tidy()
    }

    // The page fills the window without scrolling. Only in a window below its designed
    // minimum (a small screen at 2x) can its content be taller than the window; then it
    // scrolls rather than hide the scan controls.
    Flickable {
        id: pageScroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: pageColumn.height
        interactive: contentHeight > height + 1
        boundsBehavior: Flickable.StopAtBounds
        clip: interactive
        ScrollBar.vertical: ScrollBar { policy: pageScroller.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

        ColumnLayout {
            id: pageColumn
            width: pageScroller.width
            height: Math.max(pageScroller.height, implicitHeight)
            spacing: 0

            Item {
                Layout.fillHeight: true
                Layout.minimumHeight: page.compact ? 6 : 16
            }

            // The hero: sphere block and text column. The fox stands on the orbit's top and
            // reaches above the sphere's square, so the box keeps room for it. When the hero,
            // strip, banner and controls together do not fit the page (a long headline wraps in
            // this font), the hero shrinks a little rather than push the controls off the page.
            Item {
                id: heroBox
                readonly property real overhang: Math.max(0, 24 * overview.sphereSize / 400
                                                             - (hero.height - overview.sphereSize) / 2)
                readonly property real natural: hero.height + overhang
                readonly property real others: (page.compact ? 12 : 28)
                                               + (ledgerLoader.active ? ledgerLoader.implicitHeight + (page.compact ? 8 : 14) : 0)
                                               + (banner.visible ? banner.implicitHeight + (page.compact ? 8 : 14) : 0)
                                               + controls.implicitHeight + (page.compact ? 14 : 24)
                readonly property real fit: Math.max(0.7, Math.min(1, (page.height - others) / natural))
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: hero.width * fit
                Layout.preferredHeight: natural * fit

            Row {
                id: hero
                y: heroBox.overhang * heroBox.fit
                scale: heroBox.fit
                transformOrigin: Item.TopLeft
                spacing: overview.heroGap

                Item {
                    id: sphereBlock
                    objectName: "sphereBlock"
                    anchors.verticalCenter: parent.verticalCenter
                    width: overview.sphereSize
                    height: overview.sphereSize

                    Item {
                        width: 400
                        height: 400
                        anchors.centerIn: parent
                        scale: overview.sphereSize / 400

                        ParticleSphere {
                            anchors.fill: parent
                            freeFraction: overview.freeFraction
                            mode: overview.sphereMode
                            progress: overview.sphereProgress
                            count: 760
                            paused: page.resting
                        }
                        Rectangle {
                            anchors.centerIn: parent
                            width: 330
                            height: 330
                            radius: 165
                            color: "transparent"
                            border.width: 1.5
                            border.color: Theme.alpha(Theme.paper, 0.1)
                        }
                        GradientShape {
                            anchors.centerIn: parent
                            width: 200
                            height: 200
                            radius: -1
                            radial: true
                            innerRadius: 6
                            outerRadius: 100
                            stops: [Theme.alpha(Theme.ink, 0.62), Theme.alpha(Theme.ink, 0)]
                        }
                        Column {
                            anchors.centerIn: parent
                            visible: overview.hasVolume
                            spacing: 4
                            SizeText {
                                objectName: "freeSize"
                                anchors.horizontalCenter: parent.horizontalCenter
                                bytes: overview.freeBytes
                                size: 56
                                weight: Font.Light
                            }
                            Text {
                                textFormat: Text.PlainText
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: "available"
                                color: Theme.alpha(Theme.paper, 0.6)
                                font.pixelSize: 13
                            }
                        }
                        FoxOrbit {
                            anchors.centerIn: parent
                            mood: overview.foxMood
                            progress: overview.orbitProgress < 0 ? undefined : overview.orbitProgress
                            radius: 165
                            paused: page.resting
                        }
                    }
                }

                Column {
                    id: textColumn
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(340, Math.min(470, page.width - (page.compact ? 64 : 96)
                                                       - overview.heroGap - overview.sphereSize))
                    spacing: 0

                    Eyebrow {
                        objectName: "volumeLine"
                        width: parent.width
                        text: overview.volumeLine
                        elide: Text.ElideRight
                        bottomPadding: page.compact ? 8 : 12
                    }
                    Text {
                        id: headline
                        textFormat: Text.PlainText
                        objectName: "headline"
                        width: parent.width
                        text: overview.headline
                        color: Theme.paper
                        font.pixelSize: page.compact ? 34 : 44
                        font.weight: Font.Light
                        font.letterSpacing: -0.6
                        wrapMode: Text.WordWrap
                        bottomPadding: page.compact ? 6 : 10
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                        Behavior on text {
                            SequentialAnimation {
                                NumberAnimation { target: headline; property: "opacity"; to: 0; duration: 120 }
                                PropertyAction {}
                                NumberAnimation { target: headline; property: "opacity"; to: 1; duration: 250; easing.type: Easing.OutCubic }
                            }
                        }
                    }
                    Text {
                        id: subtitle
                        textFormat: Text.PlainText
                        objectName: "subtitle"
                        width: parent.width
                        height: 2 * (fontMetrics.height + 3) + bottomPadding
                        text: overview.subtitle
                        color: Theme.alpha(Theme.paper, 0.6)
                        font.pixelSize: page.compact ? 14 : 15
                        lineHeightMode: Text.FixedHeight
                        lineHeight: fontMetrics.height + 3
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        bottomPadding: page.compact ? 12 : 22
                        FontMetrics { id: fontMetrics; font.pixelSize: page.compact ? 14 : 15 }
                        Behavior on text {
                            SequentialAnimation {
                                NumberAnimation { target: subtitle; property: "opacity"; to: 0; duration: 120 }
                                PropertyAction {}
                                NumberAnimation { target: subtitle; property: "opacity"; to: 1; duration: 250; easing.type: Easing.OutCubic }
                            }
                        }
                    }

                    // The summary rows or the feature tiles, one block cross-fading into the other
                    // (and sinking 6 as it goes, without reduce motion); the shown one sets the height.
                    Item {
                        width: parent.width
                        height: overview.hasResults ? summaryRows.implicitHeight : featureTiles.implicitHeight

                        Column {
                            id: summaryRows
                            objectName: "summaryRows"
                            readonly property bool shown: overview.hasResults
                            width: parent.width
                            visible: shown || opacity > 0
                            opacity: shown ? 1 : 0
                            Behavior on opacity { NumberAnimation { duration: 350; easing.type: Easing.InOutQuad } }
                            transform: Translate {
                                y: summaryRows.shown || Accessibility.reduceMotion ? 0 : 6
                                Behavior on y { NumberAnimation { duration: 350; easing.type: Easing.InOutQuad } }
                            }
                            spacing: page.compact ? 4 : 6
                            Repeater {
                                model: overview.summaryRows
                                delegate: SummaryRow {
                                    required property int index
                                    required property color colorTop
                                    required property color colorBottom
                                    required property int staggerIndex
                                    width: parent.width
                                    small: page.compact
                                    colors: [colorTop, colorBottom]
                                    onClicked: overview.activateRow(index)
                                    Stagger { index: staggerIndex; step: 0.07 }
                                }
                            }
                        }
                        Column {
                            id: featureTiles
                            objectName: "featureTiles"
                            readonly property bool shown: !overview.hasResults
                            visible: shown || opacity > 0
                            opacity: shown ? 1 : 0
                            Behavior on opacity { NumberAnimation { duration: 350; easing.type: Easing.InOutQuad } }
                            transform: Translate {
                                y: featureTiles.shown || Accessibility.reduceMotion ? 0 : 6
                                Behavior on y { NumberAnimation { duration: 350; easing.type: Easing.InOutQuad } }
                            }
                            spacing: 14
                            Repeater {
                                model: overview.featureTiles
                                delegate: FeatureTile {
                                    required property int index
                                    required property color colorTop
                                    required property color colorBottom
                                    colors: [colorTop, colorBottom]
                                    Stagger { index: index; step: 0.12 }
                                }
                            }
                        }
                    }
                }
            }

            }

            Item {
                Layout.fillHeight: true
                Layout.minimumHeight: page.compact ? 6 : 12
            }

            Loader {
                id: ledgerLoader
                objectName: "ledgerLoader"
                active: overview.showsLedger
                visible: active
                Layout.fillWidth: true
                Layout.maximumWidth: 980
                Layout.alignment: Qt.AlignHCenter
                Layout.leftMargin: page.compact ? 32 : 48
                Layout.rightMargin: page.compact ? 32 : 48
                Layout.bottomMargin: page.compact ? 8 : 14
                Layout.preferredHeight: ledgerLoader.implicitHeight
                sourceComponent: LedgerStrip {
                    objectName: "ledgerStrip"
                    showsDetails: true
                    onDetailsRequested: overview.openDisk()
                    Stagger { index: 3; step: 0.07 }
                }
            }

            AccessBanner {
                id: banner
                objectName: "accessBanner"
                visible: overview.showsAccessBanner
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: Math.min(implicitWidth, 980, page.width - (page.compact ? 64 : 96))
                Layout.bottomMargin: page.compact ? 8 : 14
                Stagger { index: 4; step: 0.07 }
            }

            // The scan controls: the busy orb and Stop; the first "Scan"; or rescan, "Let me
            // look" and the tidy button.
            Row {
                id: controls
                objectName: "scanControls"
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: page.compact ? 14 : 24
                spacing: 12

                ScanOrbButton {
                    id: orb
                    objectName: "scanOrb"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: overview.face !== OverviewViewModel.Results
                    text: overview.orbTitle
                    busy: overview.orbBusy
                    onClicked: overview.startScan()
                }
                QuietButton {
                    id: stop
                    objectName: "stopButton"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: overview.showsStop
                    activeFocusOnTab: true
                    text: "Stop"
                    contentItem: Row {
                        spacing: 6
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "stop.fill"
                            size: 13
                            color: Theme.paper
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            text: stop.text
                            font: stop.font
                            color: Theme.paper
                        }
                    }
                    onClicked: overview.stopScan()
                    FocusRing { corner: stop.height / 2 }
                }
                QuietButton {
                    id: rescan
                    objectName: "rescanButton"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: overview.face === OverviewViewModel.Results
                    activeFocusOnTab: true
                    leftPadding: 13
                    rightPadding: 13
                    Accessible.name: "Scan again"
                    contentItem: Symbol {
                        name: "arrow.clockwise"
                        size: 14
                        font.weight: Font.Medium
                        color: Theme.paper
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: "Scan again (Ctrl+R)"
                    onClicked: overview.startScan()
                    FocusRing { corner: rescan.height / 2 }
                }
                Loader {
                    objectName: "letMeLookLoader"
                    anchors.verticalCenter: parent.verticalCenter
                    active: overview.face === OverviewViewModel.Results
                    visible: active
                    sourceComponent: overview.letMeLookProminent ? glowLook : quietLook
                }
                GlowButton {
                    id: tidyButton
                    objectName: "tidyButton"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: overview.face === OverviewViewModel.Results && overview.tidyText !== ""
                    activeFocusOnTab: true
                    text: overview.tidyText
                    tint: Theme.accent
                    onClicked: overview.tidy()
                    FocusRing { corner: tidyButton.height / 2 }
                }
            }
        }
    }

    Component {
        id: glowLook
        GlowButton {
            id: glowButton
            objectName: "letMeLookButton"
            text: "Let me look"
            tint: Theme.accent
            activeFocusOnTab: true
            onClicked: overview.letMeLook()
            FocusRing { corner: glowButton.height / 2 }
        }
    }
    Component {
        id: quietLook
        QuietButton {
            id: quietButton
            objectName: "letMeLookButton"
            text: "Let me look"
            activeFocusOnTab: true
            onClicked: overview.letMeLook()
            FocusRing { corner: quietButton.height / 2 }
        }
    }
}
