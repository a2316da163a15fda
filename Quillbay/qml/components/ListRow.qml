import QtQuick
import Quillbay 1.0

// A list row: a leading mark (a tick, a lock), the kind's tile, the title line over the detail
// line, then the trailing figure (size or memory over its caption) and what follows it (why,
// Show in Files, Quit…). Items given to `leading`, `titleTrail` (after the title),
// `detailTrail` (after the detail) and `trailing` take their places in the line; an empty
// slot takes no room. The text column gets the width the rest leaves.
Surface {
    id: row
    required property string symbol
    required property string category
    required property string title
    required property string detail
    required property string figure

    property string figureCaption: ""
    property color figureColor: Theme.paper
    property color figureCaptionColor: Theme.alpha(Theme.paper, 0.6)
    property int figurePixelSize: 17
    property bool figureKeepsCaptionLine: false

    // The title and the detail elide only where a row asks; `…TrailWidth` is the room the
    // slot after them takes, spacing included.
    property int titleElide: Text.ElideNone
    property real titleTrailWidth: 0
    property int detailElide: Text.ElideMiddle
    property int detailLines: 1
    property int detailPixelSize: Theme.textSize("callout")
    property real detailTrailWidth: 0

    // Where the line starts and ends inside the row, and the gaps either side of the text.
    property real leftInset: 0
    property real rightInset: 0
    property real textGap: 16
    property real figureGap: 20

    property alias leading: leadingSlot.data
    property alias titleTrail: titleLine.data
    property alias detailTrail: detailLine.data
    property alias trailing: trailingSlot.data

    readonly property real lineHeight: body.implicitHeight
    readonly property real textWidth: body.width - room(leadingSlot) - tile.width - textGap
        - (figureGap - body.spacing) - room(figureColumn) - room(trailingSlot)

    // What an item of the line takes with the spacing before it; nothing when it is empty.
    function room(item: Item): real {
        return item.width > 0 ? item.width + body.spacing : 0
    }

    corner: 16
    implicitHeight: 56

    // Items of no width take no place in a Row, so an empty slot leaves no gap.
    Row {
        id: body
        anchors.fill: parent
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        anchors.leftMargin: row.leftInset
        anchors.rightMargin: row.rightInset
        spacing: 4
        Row {
            id: leadingSlot
            anchors.verticalCenter: parent.verticalCenter
        }
        IconTile {
            id: tile
            anchors.verticalCenter: parent.verticalCenter
            symbol: row.symbol
            colors: Theme.categoryColors(row.category)
            size: 30
        }
        Item { width: row.textGap - 2 * body.spacing; height: 1 }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: row.textWidth
            spacing: 3
            Row {
                id: titleLine
                width: parent.width
                spacing: 8
                Text {
                    textFormat: Text.PlainText
                    width: Math.min(implicitWidth, titleLine.width - row.titleTrailWidth)
                    text: row.title
                    elide: row.titleElide
                    maximumLineCount: 1
                    color: Theme.paper
                    font.pixelSize: Theme.textSize("body")
                    font.weight: Font.DemiBold
                }
            }
            Row {
                id: detailLine
                width: parent.width
                spacing: 6
                Text {
                    textFormat: Text.PlainText
                    width: Math.min(implicitWidth, detailLine.width - row.detailTrailWidth)
                    text: row.detail
                    elide: row.detailElide
                    wrapMode: row.detailLines > 1 ? Text.Wrap : Text.NoWrap
                    maximumLineCount: row.detailLines
                    color: Theme.alpha(Theme.paper, 0.6)
                    font.pixelSize: row.detailPixelSize
                }
            }
        }
        Item { width: row.figureGap - 2 * body.spacing; height: 1 }
        RowFigure {
            id: figureColumn
            anchors.verticalCenter: parent.verticalCenter
            text: row.figure
            caption: row.figureCaption
            color: row.figureColor
            captionColor: row.figureCaptionColor
            pixelSize: row.figurePixelSize
            keepsCaptionLine: row.figureKeepsCaptionLine
        }
        Row {
            id: trailingSlot
            anchors.verticalCenter: parent.verticalCenter
            spacing: body.spacing
        }
    }
}
