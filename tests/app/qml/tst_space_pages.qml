import QtQuick
import QtTest
import Quillbay 1.0

TestCase {
    name: "SpacePages"
    when: windowShown
    visible: true
    width: 1000
    height: 700

    Component {
        id: largeFilesComponent
        LargeFilesList {
            width: 900
            height: 600
        }
    }
    Component {
        id: growthComponent
        GrowthView {
            width: 900
            height: 600
        }
    }

    Component {
        id: mapComponent
        Item {
            id: holder
            width: 900
            height: 600
            property alias map: theMap
            SpaceViewModel {
                id: vm
            }
            SpaceMap {
                id: theMap
                anchors.fill: parent
                space: vm
            }
        }
    }

    // A click on a ring-1 sector opens that folder; one in the middle goes back.
    function test_clickingARingOpensAndTheMiddleGoesBack() {
        SpaceTestData.spaceTree()
        var holder = createTemporaryObject(mapComponent, this)
        var rings = findChild(holder.map, "sunburstRings")
        verify(rings !== null)
        tryVerify(() => rings.innerRadius > 0)
        var r = rings.innerRadius / 0.34
        var angle = 0.5  // radians clockwise from 12: inside Library's arc
        mouseClick(rings, rings.width / 2 + 0.5 * r * Math.sin(angle),
                   rings.height / 2 - 0.5 * r * Math.cos(angle))
        compare(App.navigation.spacePath, ["/h/Library"])
        tryCompare(rings, "nodePath", "/h/Library")
        mouseClick(rings, rings.width / 2, rings.height / 2)
        compare(App.navigation.spacePath, [])
        // Between the rings nothing happens.
        mouseClick(rings, rings.width / 2 + 0.675 * r, rings.height / 2)
        compare(App.navigation.spacePath, [])
    }

    function visibleNamed(root, name) {
        var found = 0
        var stack = [root]
        while (stack.length > 0) {
            var item = stack.pop()
            if (item.objectName === name && item.visible) ++found
            for (var i = 0; i < item.children.length; ++i) stack.push(item.children[i])
        }
        return found
    }

    function test_hidingAppManagedFilesHidesTheirRowsAndTrashButtons() {
        SpaceTestData.largeFiles()
        var list = createTemporaryObject(largeFilesComponent, this)
        var rows = findChild(list, "largeFileRows")
        var toggle = findChild(list, "hideAppManagedSwitch")
        verify(toggle.checked)
        tryCompare(rows, "count", 1)
        compare(visibleNamed(list, "trashButton"), 1)

        mouseClick(toggle)
        verify(!toggle.checked)
        tryCompare(rows, "count", 2)
        // The app-managed file is listed but offers no Trash button.
        compare(visibleNamed(list, "largeFileRow"), 2)
        compare(visibleNamed(list, "trashButton"), 1)

        mouseClick(toggle)
        tryCompare(rows, "count", 1)
    }

    function test_theFreeSpaceCardShowsFromThreePointsOn() {
        SpaceTestData.freePoints(2)
        var page = createTemporaryObject(growthComponent, this)
        var slot = findChild(page, "freeSpaceCard")
        verify(!slot.visible)
        SpaceTestData.freePoints(3)
        verify(slot.visible)
    }
}
