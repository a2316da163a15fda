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
        var slot = findChild(page, "freeSpaceCardSlot")
        verify(!slot.visible)
        SpaceTestData.freePoints(3)
        verify(slot.visible)
    }
}
