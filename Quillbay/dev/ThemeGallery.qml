import QtQuick
import Quillbay 1.0

// Every theme component on one sheet, for looking at and for screenshots. Resting art runs
// on the shared animation clock; art at work stands at workTime so a picture is repeatable.
Item {
    id: gallery
    width: 1200
    height: 820

    property real workTime: 2

    Atmosphere {
        anchors.fill: parent
        intensity: 1
        dawn: 0.4
    }

    Row {
        x: 28
        y: 28
        spacing: 28

        Column {
            spacing: 18
            width: 520

            PageHeader {
                width: parent.width
                title: "Theme gallery"
                subtitle: "Every chip, button, check state and gauge"
                QuietButton { text: "Trailing" }
            }
            Eyebrow { text: "Chips and badges" }
            Row {
                spacing: 8
                StatusChip { kind: "safe" }
                StatusChip { kind: "checkFirst" }
                StatusChip { kind: "keep" }
                StatusChip { kind: "stray" }
                StatusChip { kind: "safe"; override: "CUSTOM" }
                StatusChip { kind: "checkFirst"; override: "" }
            }
            Row {
                spacing: 8
                SafetyBadge { safety: "safe" }
                SafetyBadge { safety: "review" }
            }
            Eyebrow { text: "Buttons" }
            Row {
                spacing: 12
                GlowButton { text: "Review safe items" }
                GlowButton { text: "Disabled"; enabled: false }
                GlowButton { text: "Move to Trash"; tint: Theme.danger }
            }
            Row {
                spacing: 12
                QuietButton { text: "Cancel" }
                QuietButton { text: "Disabled"; enabled: false }
            }
            Eyebrow { text: "Check circles and tiles" }
            Row {
                spacing: 4
                CheckCircle { selected: true }
                CheckCircle { selected: false }
                CheckCircle { selected: null; tint: Theme.caution }
                Item { width: 16; height: 1 }
                IconTile { symbol: "sparkles"; colors: Theme.categoryColors("ai"); size: 40 }
                IconTile { symbol: "hammer"; colors: Theme.categoryColors("developer"); size: 40 }
                IconTile { symbol: "square.stack.3d.up"; colors: Theme.categoryColors("apps"); size: 40 }
                IconTile { symbol: "tray.full"; colors: Theme.categoryColors("files"); size: 40 }
                IconTile { symbol: "no.such.symbol"; colors: []; size: 40 }
            }
            Eyebrow { text: "Size texts" }
            Row {
                spacing: 24
                SizeText { bytes: 0; size: 20 }
                SizeText { bytes: 1536000000; size: 36; weight: Font.Light }
                SizeText { bytes: 734003200; size: 60; prefix: "+"; color: Theme.accent }
            }
            Eyebrow { text: "Proportion bars" }
            Column {
                width: parent.width
                spacing: 8
                ProportionBar { width: parent.width; fraction: 0 }
                ProportionBar { width: parent.width; fraction: 0.42 }
                ProportionBar { width: parent.width; fraction: 1.5; color: Theme.caution }
            }
            Eyebrow { text: "Fox moods" }
            Row {
                objectName: "foxMoods"
                spacing: 48
                leftPadding: 12
                Repeater {
                    model: ["asleep", "idle", "running", "happy"]
                    Column {
                        spacing: 6
                        Item {
                            width: 76
                            height: 76
                            FoxMascot {
                                anchors.centerIn: parent
                                mood: modelData
                                size: 76
                                frozenTime: modelData === "running" ? gallery.workTime : -1
                            }
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: modelData
                            color: Theme.alpha(Theme.paper, 0.6)
                            font.pixelSize: 11
                        }
                    }
                }
            }
        }

        Column {
            spacing: 18
            width: 560

            Row {
                spacing: 24
                StorageOrb {
                    width: 150
                    height: 150
                    volume: ({ total: 1000, free: 320, availableForImportant: 450 })
                }
                StorageOrb {
                    width: 150
                    height: 150
                    volume: ({ total: 1000, free: 600, availableForImportant: 600 })
                    working: true
                    progress: 0.4
                }
                StorageOrb {
                    width: 150
                    height: 150
                    volume: null
                    working: true
                }
            }
            Row {
                spacing: 18
                Surface {
                    width: 170
                    height: 90
                    corner: 20
                    Text { anchors.centerIn: parent; text: "Surface"; color: Theme.paper; textFormat: Text.PlainText }
                }
                Surface {
                    width: 170
                    height: 90
                    corner: 20
                    highlighted: true
                    Text { anchors.centerIn: parent; text: "Highlighted"; color: Theme.paper; textFormat: Text.PlainText }
                }
                Glass {
                    width: 170
                    height: 44
                    radius: 22
                    Text { anchors.centerIn: parent; text: "Glass"; color: Theme.paper; textFormat: Text.PlainText }
                }
            }
            Row {
                spacing: 18
                FrostPane {
                    width: 250
                    height: 130
                    radius: 24
                    Text { anchors.centerIn: parent; text: "Frost pane"; color: Theme.paper; textFormat: Text.PlainText }
                }
                Card {
                    width: 250
                    padding: 16
                    Text { text: "A card holds padded content."; color: Theme.paper; textFormat: Text.PlainText }
                }
            }
            // The mascot and particle sphere place themselves in this row.
            Row {
                objectName: "artRow"
                spacing: 18
                EmptyState {
                    id: emptyState
                    width: 360
                    height: 330
                    title: "All clear"
                    message: "Nothing to tidy right now."
                    actionTitle: "Scan again"
                    FoxMascot {
                        parent: emptyState.foxSlot
                        anchors.centerIn: parent
                        mood: "asleep"
                        size: 92
                    }
                }
                Grid {
                    objectName: "sphereSlot"
                    columns: 2
                    spacing: 8
                    Repeater {
                        model: [
                            { mode: "idle", progress: 0 },
                            { mode: "scanning", progress: 0 },
                            { mode: "cleaning", progress: 0.5 },
                            { mode: "done", progress: 0 }
                        ]
                        Column {
                            spacing: 2
                            ParticleSphere {
                                width: 112
                                height: 112
                                freeFraction: 0.32
                                mode: modelData.mode
                                progress: modelData.progress
                                frozenTime: modelData.mode === "idle" ? -1 : gallery.workTime
                            }
                            Text {
                                textFormat: Text.PlainText
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: modelData.mode + (modelData.progress > 0 ? " " + modelData.progress : "")
                                color: Theme.alpha(Theme.paper, 0.6)
                                font.pixelSize: 11
                            }
                        }
                    }
                }
            }
        }
    }
}
