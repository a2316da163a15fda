import QtQuick
import QtQuick.Controls
import Quillbay 1.0

// Where the used space of the startup disk went: a headline, a strip with one segment per
// ledger part and a dashed free segment, a legend, and a bottom line that follows the
// pointer (the part under it, the free bytes, else the forecast). It reads the disk group it
// is given (App.disk by default) and nothing else; with `showsDetails` the header carries a
// "Details" link that emits detailsRequested().
Surface {
    id: strip
    property DiskState disk: App.disk
    property bool showsDetails: false

    signal detailsRequested()

    readonly property LedgerStripViewModel ledger: ledgerModel
    readonly property real contentWidth: width - 44

    corner: 22
    tint: Theme.accent
    implicitHeight: column.implicitHeight + 28

    LedgerStripViewModel {
        id: ledgerModel
        disk: strip.disk
        stripWidth: strip.contentWidth
    }

    component LegendItem: Row {
        id: item
        required property string kind
        required property string title
        required property string bytesText
        property color dot: "transparent"
        property bool free: false
        readonly property bool lit: free ? ledgerModel.hoverFree : ledgerModel.hoveredKind === kind

        spacing: 6
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 7
            height: 7
            radius: 3.5
            color: item.free ? "transparent" : item.dot
            border.width: item.free ? 1 : 0
            border.color: Theme.alpha(Theme.paper, 0.5)
        }
        Text {
            textFormat: Text.PlainText
            text: item.title
            color: Theme.alpha(Theme.paper, item.lit ? 1 : 0.6)
            font.pixelSize: 12
        }
        Text {
            textFormat: Text.PlainText
            text: item.bytesText
            color: Theme.alpha(Theme.paper, 0.4)
            font.pixelSize: 12
        }
        HoverHandler {
            onHoveredChanged: {
                if (item.free) ledgerModel.hoverFree = hovered
                else ledgerModel.hoverPart(item.kind, hovered)
            }
        }
    }

    Column {
        id: column
        x: 22
        y: 14
        width: strip.contentWidth
        spacing: 10

        Row {
            id: header
            width: parent.width
            spacing: 0
            Eyebrow {
                id: eyebrow
                objectName: "ledgerHeadline"
                text: ledgerModel.headline
            }
            Item {
                width: Math.max(0, header.width - eyebrow.implicitWidth - purgeable.width
                                - (details.visible ? details.width + 10 : 0))
                height: 1
            }
            Text {
                id: purgeable
                textFormat: Text.PlainText
                visible: text !== ""
                // Below the page's designed width the line gives way to the headline.
                width: visible ? Math.max(0, Math.min(implicitWidth, header.width - eyebrow.implicitWidth - 16
                                                      - (details.visible ? details.width + 10 : 0)))
                               : 0
                elide: Text.ElideRight
                maximumLineCount: 1
                text: ledgerModel.purgeableText
                color: Theme.alpha(Theme.paper, 0.4)
                font.pixelSize: 12
            }
            Item { width: details.visible ? 10 : 0; height: 1 }
            Item {
                id: details
                objectName: "ledgerDetails"
                visible: strip.showsDetails
                width: detailsRow.implicitWidth
                height: detailsRow.implicitHeight
                activeFocusOnTab: visible
                Accessible.role: Accessible.Link
                Accessible.name: "Details"
                Accessible.onPressAction: strip.detailsRequested()
                Keys.onReturnPressed: strip.detailsRequested()
                Keys.onEnterPressed: strip.detailsRequested()
                Keys.onSpacePressed: strip.detailsRequested()
                Row {
                    id: detailsRow
                    spacing: 3
                    Text {
                        textFormat: Text.PlainText
                        text: "Details"
                        color: Theme.accent
                        font.pixelSize: 12
                        font.weight: Font.Medium
                    }
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron.right"
                        size: 9
                        color: Theme.accent
                    }
                }
                TapHandler { onTapped: strip.detailsRequested() }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                FocusRing { corner: 4 }
            }
        }

        Row {
            id: bar
            objectName: "ledgerBar"
            width: parent.width
            height: 10
            spacing: 3
            Repeater {
                model: ledgerModel.parts
                delegate: Rectangle {
                    id: segment
                    required property string kind
                    required property color color
                    required property double segmentWidth
                    readonly property bool lit: ledgerModel.hoveredKind === kind
                    width: segmentWidth
                    height: 10
                    radius: 5
                    opacity: ledgerModel.hoveredKind === "" || lit ? 1 : 0.35
                    transform: Scale {
                        origin.y: 5
                        yScale: segment.lit ? 1.5 : 1
                        Behavior on yScale { SpringAnimation { spring: 4; damping: 0.35 } }
                    }
                    gradient: Gradient {
                        GradientStop { position: 0; color: Theme.alpha(segment.color, segment.color.a * 0.95) }
                        GradientStop { position: 1; color: Theme.alpha(segment.color, segment.color.a * 0.7) }
                    }
                    border.width: 0.5
                    border.color: Theme.alpha("white", 0.25)
                    Behavior on opacity { NumberAnimation { duration: 250 } }
                    HoverHandler { onHoveredChanged: ledgerModel.hoverPart(segment.kind, hovered) }
                }
            }
            Canvas {
                id: freeSegment
                objectName: "freeSegment"
                width: ledgerModel.freeWidth
                height: 10
                opacity: ledgerModel.hoverFree ? 0.5 : 0.22
                onWidthChanged: requestPaint()
                onPaint: {
                    var ctx = getContext("2d")
                    ctx.reset()
                    if (width < 1) return
                    var inset = 0.375
                    var w = width - 2 * inset
                    var h = height - 2 * inset
                    var r = Math.min(h / 2, w / 2)
                    ctx.strokeStyle = Theme.paper
                    ctx.lineWidth = 0.75
                    ctx.lineCap = "butt"
                    ctx.setLineDash([4, 4])
                    ctx.beginPath()
                    ctx.roundedRect(inset, inset, w, h, r, r)
                    ctx.stroke()
                }
                HoverHandler { onHoveredChanged: ledgerModel.hoverFree = hovered }
            }
        }

        // One row when it fits; else the first four parts, then the rest and Free.
        Item {
            id: legend
            width: parent.width
            height: oneRow.fits ? oneRow.height : twoRows.height

            Row {
                id: oneRow
                readonly property bool fits: implicitWidth <= legend.width
                visible: fits
                spacing: 16
                Repeater {
                    model: ledgerModel.parts
                    delegate: LegendItem {
                        required property color color
                        required property string detail
                        dot: color
                        Accessible.role: Accessible.StaticText
                        Accessible.name: title + ", " + bytesText
                        Accessible.description: detail
                    }
                }
                LegendItem { free: true; kind: ""; title: "Free"; bytesText: ledgerModel.freeText }
            }
            Column {
                id: twoRows
                visible: !oneRow.fits
                spacing: 6
                // Each row flows on to a further line where even two rows do not fit (a
                // window narrower than the page's designed width).
                Flow {
                    width: legend.width
                    spacing: 16
                    Repeater {
                        model: ledgerModel.parts
                        delegate: LegendItem {
                            required property int index
                            required property color color
                            visible: index < ledgerModel.legendFirstRow
                            dot: color
                        }
                    }
                }
                Flow {
                    width: legend.width
                    spacing: 16
                    Repeater {
                        model: ledgerModel.parts
                        delegate: LegendItem {
                            required property int index
                            required property color color
                            visible: index >= ledgerModel.legendFirstRow
                            dot: color
                        }
                    }
                    LegendItem { free: true; kind: ""; title: "Free"; bytesText: ledgerModel.freeText }
                }
            }
        }

        Text {
            id: forecast
            textFormat: Text.PlainText
            objectName: "forecastLine"
            width: parent.width
            text: ledgerModel.forecastLine
            color: Theme.alpha(Theme.paper, 0.6)
            font.pixelSize: 13
            elide: Text.ElideRight
            maximumLineCount: 1
            HoverHandler { id: lineHover }
            ToolTip.visible: lineHover.hovered
            // The forecast sentence is ours.
            ToolTip.text: text
            Behavior on text {
                SequentialAnimation {
                    NumberAnimation { target: forecast; property: "opacity"; to: 0; duration: 90 }
                    PropertyAction {}
                    NumberAnimation { target: forecast; property: "opacity"; to: 1; duration: 180; easing.type: Easing.OutQuad }
                }
            }
        }
    }
}
