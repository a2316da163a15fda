import QtQuick
import QtQuick.Window
import QtTest
import Quillbay 1.0
import QuillbayDev 1.0

TestCase {
    name: "Theme"
    when: windowShown
    visible: true
    width: 600
    height: 400

    Component { id: glowButton; GlowButton { text: "Go" } }
    Component { id: quietButton; QuietButton { text: "Cancel" } }
    Component { id: checkCircle; CheckCircle {} }
    Component { id: chip; StatusChip {} }
    Component { id: badge; SafetyBadge {} }
    Component { id: orb; StorageOrb { width: 120; height: 120 } }
    Component { id: orbitMark; OrbitMark { width: 100; height: 100 } }
    Component { id: bar; ProportionBar { width: 200 } }
    Component { id: sizeText; SizeText {} }
    Component { id: gallery; ThemeGallery {} }
    Component {
        id: clearWindow
        Window { width: 160; height: 160; visible: true; color: "#204060" }
    }
    Component {
        id: recorder
        QtObject {
            property string log: ""
            function play(name) { log += "sound:" + name + " " }
        }
    }

    function test_buttonHeightsAndDisabledOpacity_data() {
        return [
            { tag: "glow", component: glowButton, height: 44 },
            { tag: "quiet", component: quietButton, height: 40 },
        ]
    }

    function test_buttonHeightsAndDisabledOpacity(data) {
        var button = createTemporaryObject(data.component, this)
        compare(button.height, data.height)
        button.text = "A very long label that stays on one line however long it gets"
        compare(button.height, data.height)
        verify(button.width > 300)
        compare(button.opacity, 1)
        button.enabled = false
        compare(button.opacity, data.tag === "glow" ? 0.45 : 1)
    }

    function test_checkCirclePlaysTheTickBeforeItsAction() {
        var player = createTemporaryObject(recorder, this)
        var check = createTemporaryObject(checkCircle, this, { player: player })
        check.action = function () { player.log += "action " }
        compare(check.width, 44)
        mouseClick(check, 2, 2)   // the whole 44 × 44 area reacts
        mouseClick(check, 22, 22)
        compare(player.log, "sound:tick action sound:tick action ")
        compare(check.selected, false)  // the owner changes it, not the control
    }

    function test_checkCircleStates_data() {
        return [
            { tag: "selected", selected: true, value: "Selected", mark: "checkmark", disc: 1 },
            { tag: "not selected", selected: false, value: "Not selected", mark: "checkmark", disc: 0 },
            { tag: "partly", selected: null, value: "Partly selected", mark: "minus", disc: 1 },
        ]
    }

    function test_checkCircleStates(data) {
        var check = createTemporaryObject(checkCircle, this, { selected: data.selected })
        compare(check.accessibleValue, data.value)
        compare(findChild(check, "mark").name, data.mark)
        tryCompare(findChild(check, "disc"), "opacity", data.disc)
        compare(check.Accessible.name, "Select")
        check.label = "Caches"
        compare(check.Accessible.name, "Caches")
    }

    function test_chipTexts_data() {
        return [
            { tag: "safe", kind: "safe", override: null, text: "SAFE", color: Theme.accent },
            { tag: "checkFirst", kind: "checkFirst", override: null, text: "CHECK FIRST", color: Theme.caution },
            { tag: "keep", kind: "keep", override: null, text: "KEEP", color: Theme.alpha(Theme.paper, 0.7) },
            { tag: "stray", kind: "stray", override: null, text: "LIKELY STRAY", color: Theme.accent },
            { tag: "canGo", kind: "canGo", override: null, text: "CAN GO", color: Theme.accent },
            { tag: "inProgress", kind: "inProgress", override: null, text: "IN PROGRESS", color: Theme.caution },
            { tag: "override", kind: "checkFirst", override: "OLD", text: "OLD", color: Theme.caution },
            { tag: "empty override", kind: "safe", override: "", text: "", color: Theme.accent },
        ]
    }

    function test_chipTexts(data) {
        var item = createTemporaryObject(chip, this, { kind: data.kind, override: data.override })
        compare(findChild(item, "chipText").text, data.text)
        verify(Qt.colorEqual(item.chipColor, data.color))
    }

    function test_safetyBadges() {
        var review = createTemporaryObject(badge, this, { safety: "review" })
        compare(findChild(review, "chipText").text, "CHECK FIRST")
        var safe = createTemporaryObject(badge, this, { safety: "safe" })
        compare(findChild(safe, "chipText").text, "SAFE")
    }

    function test_sizeTextSplitsNumberAndUnit() {
        var text = createTemporaryObject(sizeText, this, { bytes: 0, size: 20 })
        compare(findChild(text, "sizeNumber").text, "0")
        compare(findChild(text, "sizeUnit").text, "KB")
        compare(findChild(text, "sizeUnit").font.pixelSize, 10)
        text.size = 60
        compare(findChild(text, "sizeUnit").font.pixelSize, 18)
        text.prefix = "+"
        compare(findChild(text, "sizeNumber").text, "+0")
    }

    function test_sizeTextRollsOnlyWhenItsDigitsChange() {
        var text = createTemporaryObject(sizeText, this, { bytes: 83080000000 })
        compare(text.roll, 0)
        text.bytes = 83080004096  // still "83.08 GB"
        compare(text.roll, 0)
        text.bytes = 83070000000
        verify(text.roll > 0)
    }

    function test_proportionBarKeepsASliver() {
        var item = createTemporaryObject(bar, this, { fraction: 0 })
        compare(findChild(item, "fill").width, 3)
        compare(item.height, 4)
    }

    function test_orbArcsFollowTheVolume() {
        var item = createTemporaryObject(orb, this, {
            volume: { total: 1000, free: 250, availableForImportant: 400 } })
        tryCompare(findChild(item, "freeArc"), "from", 0.75)
        fuzzyCompare(findChild(item, "purgeableArc").from, 0.6, 1e-9)
        compare(findChild(item, "progressRing").visible, false)
        item.working = true
        item.progress = 0.001
        compare(findChild(item, "progressRing").to, 0.015)
    }

    // Painted items on a frozen clock leave everything outside their drawing clear.
    function test_paintedItemsAreClearOutsideTheArt_data() {
        return [
            { tag: "orb", component: orb, props: { working: true }, ringY: 1, hollow: false },
            { tag: "orbit mark", component: orbitMark, props: {}, ringY: 0, hollow: true },
        ]
    }

    function test_paintedItemsAreClearOutsideTheArt(data) {
        AnimationClock.freeze(1.5)
        var window = createTemporaryObject(clearWindow, this)
        var item = data.component.createObject(window.contentItem, data.props)
        waitForRendering(item)
        var shot = grabImage(item)
        // Where the item paints nothing the window's own colour shows unchanged: the corners
        // lie outside the ring, the centre inside it; the ring itself at 12 o'clock differs.
        var background = Qt.color("#204060")
        verify(Qt.colorEqual(shot.pixel(0, 0), background))
        verify(Qt.colorEqual(shot.pixel(item.width - 1, item.height - 1), background))
        if (data.hollow) verify(Qt.colorEqual(shot.pixel(item.width / 2, item.height / 2), background))
        verify(!Qt.colorEqual(shot.pixel(item.width / 2, data.ringY), background))
        AnimationClock.unfreeze()
    }

    Component {
        id: dissolvingRow
        Rectangle { width: 100; height: 20; Dissolve { t: 0.5 } }
    }
    Component {
        id: staggeredRow
        Rectangle { width: 100; height: 20; property alias stagger: entrance; Stagger { id: entrance; index: 25; step: 0.04 } }
    }

    function test_dissolveAtHalf() {
        var row = createTemporaryObject(dissolvingRow, this)
        compare(row.opacity, 0.5)
        fuzzyCompare(row.scale, 0.97, 1e-9)
        compare(row.transform[0].y, -5)
    }

    function test_staggeredRowStartsHiddenAndArrives() {
        var row = createTemporaryObject(staggeredRow, this)
        compare(row.opacity, 0)
        compare(row.transform[0].y, 14)
        tryCompare(row.stagger, "shown", true, 5000)
        compare(row.opacity, 1)
        compare(row.transform[0].y, 0)
    }

    Component { id: glass; Glass { width: 100; height: 40; radius: 20 } }
    Component { id: frost; FrostPane { width: 100; height: 60 } }
    Component { id: surface; Surface { width: 100; height: 60 } }

    function test_reducedTransparencyFlattensGlass_data() {
        return [
            { tag: "untinted", tint: null, fill: Qt.rgba(0.09, 0.12, 0.11, 1) },
            { tag: "tinted", tint: Qt.rgba(0.2, 0.4, 0.6, 0.5), fill: Qt.rgba(0.2, 0.4, 0.6, 0.5) },
        ]
    }

    function test_reducedTransparencyFlattensGlass(data) {
        var pane = createTemporaryObject(glass, this, { tint: data.tint, reduceTransparency: true })
        verify(Qt.colorEqual(findChild(pane, "glassFill").color, data.fill))
        var frosted = createTemporaryObject(frost, this, { reduceTransparency: false })
        compare(findChild(frosted, "frostBody").opacity, 0.62)
        frosted.reduceTransparency = true
        compare(findChild(frosted, "frostBody").opacity, 1)
    }

    function test_accessibilitySwitchesReachTheComponents() {
        Accessibility.increaseContrast = true
        Accessibility.reduceTransparency = true
        var strongChip = createTemporaryObject(chip, this, { kind: "checkFirst" })
        var plainBadge = createTemporaryObject(badge, this, { safety: "review" })
        var pane = createTemporaryObject(glass, this)
        var panel = createTemporaryObject(surface, this)
        verify(strongChip.strong)
        verify(!plainBadge.strong)  // badges never change with contrast
        verify(Qt.colorEqual(findChild(pane, "glassFill").color, Qt.rgba(0.09, 0.12, 0.11, 1)))
        verify(panel.increaseContrast)
        Accessibility.increaseContrast = false
        Accessibility.reduceTransparency = false
        verify(!strongChip.strong)
        verify(!panel.increaseContrast)
    }

    function test_galleryLoads() {
        var item = createTemporaryObject(gallery, this)
        verify(item !== null)
        verify(findChild(item, "artRow") !== null)
    }
}
