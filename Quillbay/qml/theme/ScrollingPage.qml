import QtQuick
import QtQuick.Controls

// A page that scrolls: one column, at most `maxWidth` wide and at least 28 from either side,
// centred on whole pixels, 28 from the top with `bottomRoom` under it. The page's items go
// into the column; `column` is that column, for items that size or place themselves by it.
Flickable {
    id: scroller
    default property alias content: pageColumn.data
    readonly property alias column: pageColumn
    property alias spacing: pageColumn.spacing
    property real maxWidth: Infinity
    property real bottomRoom: 28

    contentWidth: width
    contentHeight: pageColumn.implicitHeight + 28 + bottomRoom
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

    Column {
        id: pageColumn
        width: Math.min(scroller.maxWidth, scroller.width - 56)
        x: Math.max(28, Math.round((scroller.width - width) / 2))
        y: 28
    }
}
