import QtQuick
import QtQuick.Controls
import Quillbay 1.0

// The installed applications as tiles, largest first, narrowed by name; choosing a tile
// opens the uninstall sheet. Only a progress indicator while the first reading runs with
// nothing listed.
Item {
    id: appsPage
    objectName: "appsPage"
    readonly property string page: "apps"
    // The page's own state: the search text, the Apple filter (always off), and the application whose
    // uninstall sheet is open (the model's; null when none).
    property alias query: view.query
    property alias showApple: view.showApple
    readonly property var chosen: view.chosen

    AppsViewModel {
        id: view
    }

    Component.onCompleted: view.appeared()

    BusyIndicator {
        objectName: "appsProgress"
        anchors.centerIn: parent
        width: 56
        height: 56
        visible: view.face === AppsViewModel.Loading
        running: visible
    }

    // No application found: what the page lists here and that there is none, under the header.
    Text {
        objectName: "appsEmpty"
        visible: view.face === AppsViewModel.Tiles && text !== ""
        anchors.centerIn: parent
        width: Math.min(440, appsPage.width - 56)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: view.emptyText
        textFormat: Text.PlainText
        color: Theme.alpha(Theme.paper, 0.6)
        font.pixelSize: Theme.textSize("body")
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    GridView {
        id: grid
        objectName: "appsGrid"
        readonly property real gap: 12
        // Every cell carries its gap on the trailing side, the last column's too, so the view
        // is one gap wider than the tiles it shows: otherwise the last column never fits.
        readonly property real tilesWidth: Math.min(1100, appsPage.width - 56)
        readonly property int columns: Math.max(1, Math.floor(width / (220 + gap)))
        // The search field in the header has the keys.
        property bool searching: false
        onSearchingChanged: if (searching) currentIndex = -1

        visible: view.face === AppsViewModel.Tiles
        x: Math.max(28, Math.round((appsPage.width - tilesWidth) / 2))
        width: tilesWidth + gap
        height: appsPage.height
        topMargin: 28
        bottomMargin: 28
        cellWidth: width / columns
        cellHeight: 72 + gap
        clip: false
        model: view.tiles
        activeFocusOnTab: true
        keyNavigationEnabled: true
        currentIndex: -1
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        Accessible.role: Accessible.List
        Accessible.name: "Apps"

        header: Item {
            // While the search field has the keys no tile is current: the view gives a new
            // current tile the focus, and the first key, narrowing the grid, would make one.
            Binding { target: grid; property: "searching"; value: search.editing }
            width: grid.tilesWidth
            height: pageHeader.implicitHeight + 16

            PageHeader {
                id: pageHeader
                width: parent.width
                title: "Apps"
                subtitle: view.subtitle

                // No "Apple apps" switch: this system has none of Apple's own applications.
                SearchField {
                    id: search
                    objectName: "appSearch"
                    placeholder: "Find an app"
                    onTextChanged: view.query = text
                }
            }
        }

        // The view gives its current delegate the focus; the scope hands it to the tile.
        delegate: FocusScope {
            id: cell
            required property int index
            required property string path
            required property string name
            required property string size
            required property string lastUsed
            required property bool stale

            width: grid.cellWidth
            height: grid.cellHeight

            AppTile {
                width: cell.width - grid.gap
                height: cell.height - grid.gap
                path: cell.path
                name: cell.name
                size: cell.size
                lastUsed: cell.lastUsed
                stale: cell.stale
                activeFocusOnTab: false
                focus: true
                onActivated: view.choose(cell.index)
            }
        }

        Keys.onReturnPressed: if (currentIndex >= 0) view.choose(currentIndex)
        Keys.onEnterPressed: if (currentIndex >= 0) view.choose(currentIndex)
        Keys.onSpacePressed: if (currentIndex >= 0) view.choose(currentIndex)
        // Focus on the grid, once it settled outside the search field, makes the first tile
        // current.
        Timer {
            id: takeTiles
            interval: 0
            onTriggered: if (grid.activeFocus && !grid.searching && grid.currentIndex < 0 && grid.count > 0)
                             grid.currentIndex = 0
        }
        onActiveFocusChanged: if (activeFocus) takeTiles.restart()
    }
}
