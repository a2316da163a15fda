import QtQuick
import Quillbay 1.0

// What AI tools and agents left: tallies, then By kind sections or the By project block.
// The page draws what its adapter derives from the model and calls out through it.
Item {
    id: page
    objectName: "aiWorkspacePage"
    property string page: "ai"

    AIWorkspaceViewModel {
        id: vm
    }

    Component.onCompleted: vm.pageShown()

    EmptyState {
        objectName: "aiEmptyState"
        anchors.fill: parent
        visible: vm.face === AIWorkspaceViewModel.Empty
        symbol: "sparkles"
        title: "See what AI tools left behind"
        message: "Agent scratch files, test browsers, old transcripts, local models — and processes that kept running after their agent finished. Each one explained before you decide."
        actionTitle: "Scan"
        action: function () { vm.scan() }
    }

    ScrollingPage {
        id: scroller
        objectName: "aiScroller"
        anchors.fill: parent
        visible: vm.face === AIWorkspaceViewModel.Sections
        onVisibleChanged: if (visible) vm.sectionsShown()
        Component.onCompleted: if (visible) vm.sectionsShown()
        maxWidth: 1000
        bottomRoom: 108
        spacing: 28

        Behavior on contentY {
            id: scrollMotion
            enabled: false
            NumberAnimation { duration: 350; easing.type: Easing.OutCubic }
        }

        // Scrolls the element the model's anchor names to the top.
        function scrollTo(anchor) {
            const target = anchor === "running" ? runningSection
                         : anchor === "models" ? modelsSection
                         : anchor === "projects" ? projectsSection
                         : anchor === "byproject" ? byProjectBlock : null
            if (!target || !target.visible) return
            const y = target.mapToItem(scroller.column, 0, 0).y + 28
            scrollMotion.enabled = true
            contentY = Math.max(0, Math.min(y, contentHeight - height))
            scrollMotion.enabled = false
        }

        PageHeader {
            width: parent.width
            title: "AI workspace"
            subtitle: "What AI tools and agents left on this computer — sizes are real disk usage"
            Row {
                spacing: 10
                SegmentedControl {
                    objectName: "arrangementPicker"
                    width: 200
                    anchors.verticalCenter: parent.verticalCenter
                    label: "View"
                    segments: ["By kind", "By project"]
                    current: vm.byProject ? "By project" : "By kind"
                    onPicked: segment => vm.byProject = segment === "By project"
                }
                QuietButton {
                    objectName: "rescanButton"
                    text: vm.scanButtonText
                    symbol: "arrow.clockwise"
                    enabled: !vm.scanRunning
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Keys.onReturnPressed: clicked()
                    onClicked: vm.rescan()
                    FocusRing { corner: height / 2 }
                }
            }
        }

        Row {
            objectName: "tallies"
            width: parent.width
            spacing: 10
            Stagger { index: 0; step: 0.07 }
            Repeater {
                model: vm.tallies
                delegate: TallyTile {
                    width: (scroller.column.width - 20) / 3
                }
            }
        }

        // By kind.
        Column {
            objectName: "leftoversSection"
            visible: !vm.byProject && leftoverRepeater.count > 0
            width: parent.width
            spacing: 10
            Stagger { index: 1; step: 0.07 }
            SectionHeader {
                width: parent.width
                title: "Agent leftovers"
                caption: "Scratch files, caches and transcripts agents made while working."
            }
            Repeater {
                id: leftoverRepeater
                model: vm.leftovers
                delegate: FindingRow {
                    required property string recipe
                    width: scroller.column.width
                    findingId: recipe
                }
            }
        }
        Column {
            id: runningSection
            objectName: "running"
            visible: !vm.byProject && strayRepeater.count > 0
            width: parent.width
            spacing: 10
            Stagger { index: 2; step: 0.07 }
            SectionHeader {
                width: parent.width
                title: "Still running"
                caption: "Started by an agent, a test or a terminal that has since closed. Quit one at a time — nothing quits on its own."
            }
            Repeater {
                id: strayRepeater
                model: vm.strays
                delegate: StrayRow {
                    whySource: vm
                    onToggleGroup: groupId => vm.toggleGroup(groupId)
                    onQuit: strayId => vm.quit(strayId)
                }
            }
        }
        Column {
            id: modelsSection
            objectName: "models"
            visible: !vm.byProject && vm.hasModels
            width: parent.width
            spacing: 10
            Stagger { index: 3; step: 0.07 }
            SectionHeader {
                width: parent.width
                title: "Models"
                caption: "Sizes are what removing each one frees — files two models share are counted once and stay while either uses them."
            }
            Repeater {
                model: vm.modelItems
                delegate: ModelRow {
                    width: scroller.column.width
                    whySource: vm
                    onToggle: itemId => vm.toggleItem(itemId)
                }
            }
            Repeater {
                model: vm.modelFindings
                delegate: FindingRow {
                    required property string recipe
                    width: scroller.column.width
                    findingId: recipe
                }
            }
        }
        Column {
            id: projectsSection
            objectName: "projects"
            visible: !vm.byProject && vm.hasWorktrees
            width: parent.width
            spacing: 10
            Stagger { index: 4; step: 0.07 }
            SectionHeader {
                width: parent.width
                title: "Projects"
                caption: "Extra git checkouts for parallel branches. Only the folder goes — the branch and its commits stay in the repository."
            }
            Repeater {
                model: vm.worktrees
                delegate: ModelRow {
                    width: scroller.column.width
                    whySource: vm
                    onToggle: itemId => vm.toggleItem(itemId)
                }
            }
        }

        // By project.
        Column {
            id: byProjectBlock
            objectName: "byproject"
            visible: vm.byProject
            width: parent.width
            spacing: 10
            Stagger { index: 1; step: 0.07 }
            Item {
                width: parent.width
                height: Math.max(byProjectHeader.height, filterPicker.height)
                SectionHeader {
                    id: byProjectHeader
                    width: parent.width - filterPicker.width - 16
                    title: "By project"
                    caption: "Transcripts, checkpoints, scratch and worktrees of each folder together. Same items, same totals."
                }
                SegmentedControl {
                    id: filterPicker
                    objectName: "projectFilter"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 330
                    label: "Show"
                    segments: vm.projectFilters
                    current: vm.projectFilter
                    onPicked: segment => vm.projectFilter = segment
                }
            }
            Repeater {
                id: projectRepeater
                model: vm.projects
                delegate: ProjectRow {
                    width: scroller.column.width
                    onToggle: index => vm.toggleProject(index)
                }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "noProjects"
                visible: projectRepeater.count === 0
                width: parent.width
                padding: 24
                horizontalAlignment: Text.AlignHCenter
                text: vm.emptyProjectsText
                color: Theme.alpha(Theme.paper, 0.6)
                font.pixelSize: Theme.textSize("callout")
            }
        }

        Row {
            objectName: "strayMessage"
            visible: vm.strayMessage.length > 0
            spacing: 6
            Symbol {
                name: "info.circle"
                size: 13
                color: Theme.alpha(Theme.paper, 0.6)
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                textFormat: Text.PlainText
                text: vm.strayMessage
                color: Theme.alpha(Theme.paper, 0.6)
                font.pixelSize: Theme.textSize("callout")
            }
        }
    }

    // The tidy bar in the bottom inset while there are findings.
    TidyBar {
        id: tidyBar
        objectName: "tidyBar"
        backdrop: scroller
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: vm.hasFindings
    }

    Connections {
        target: App.navigation
        function onScrollAnchorChanged() {
            if (App.navigation.scrollAnchor.length > 0) scroller.scrollTo(App.navigation.scrollAnchor)
        }
    }
}
