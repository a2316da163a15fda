import QtQuick
import QtTest
import QtQuick.Window
import Quillbay 1.0

// The settings form's sections and bindings, and the Claude Code connect sheet's keys.
TestCase {
    name: "SettingsForm"
    when: windowShown
    visible: true
    width: 560
    height: 640

    Component {
        id: formComponent
        SettingsView {}
    }
    Component {
        id: sheetComponent
        ConnectClaudeSheet {
            width: 560
            cli: "/usr/lib/quillbay/quillbay-cli"
        }
    }
    Component {
        id: ownerComponent
        Window { x: 100; y: 80; width: 1180; height: 780 }
    }
    Component {
        id: settingsComponent
        SettingsWindow {}
    }
    SignalSpy { id: addedSpy; signalName: "added" }
    SignalSpy { id: cancelledSpy; signalName: "cancelled" }

    function cleanup() {
        App.settings.pillEnabled = true
        App.settings.lowSpaceAlertGB = 30
    }

    function sectionTitles(item, titles) {
        for (var i = 0; i < item.children.length; ++i) {
            var child = item.children[i]
            if (child.objectName === "sectionTitle") titles.push(child.text)
            sectionTitles(child, titles)
        }
        return titles
    }

    function test_eightSectionsInOrder() {
        var form = createTemporaryObject(formComponent, this)
        compare(form.implicitWidth, 480)
        compare(form.implicitHeight, 600)
        compare(sectionTitles(form, []), ["Coding sessions", "General", "Activity pill", "Tray", "Sound",
                                          "Low space alert", "About", "Safety"])
    }

    function test_fixedTextsNameTheComputer() {
        var form = createTemporaryObject(formComponent, this)
        compare(findChild(form, "loginToggle").text, "Open Quillbay at login")
        compare(findChild(form, "loginCaption").text,
                "Starts quietly in the tray — no window, no scan until you ask.")
        compare(findChild(form, "aboutPromise").text,
                "Works entirely on your computer — no network, no account, no analytics. Nothing "
                + "about your files ever leaves it.")
        compare(findChild(form, "recordedTitle").text, "Recorded sessions")
    }

    function test_sliderLabelFollowsTheSetting() {
        var form = createTemporaryObject(formComponent, this)
        compare(findChild(form, "lowSpaceLabel").text, "Warn below 30 GB")
        App.settings.lowSpaceAlertGB = 42.5
        compare(findChild(form, "lowSpaceLabel").text, "Warn below 42 GB")
        var slider = findChild(form, "lowSpaceSlider")
        compare(slider.from, 10)
        compare(slider.to, 200)
        compare(slider.stepSize, 5)
    }

    function test_settingsOpensCentredOnItsOwnerAndEscapeClosesIt() {
        var owner = createTemporaryObject(ownerComponent, this)
        owner.show()
        var settings = createTemporaryObject(settingsComponent, this, { transientParent: owner })
        settings.open()
        // Active, and its content taking the keys.
        tryVerify(function() { return settings.active && settings.activeFocusItem !== null })
        compare(settings.x, 100 + (1180 - 480) / 2)
        compare(settings.y, 80 + (780 - 600) / 2)
        keyClick(Qt.Key_Escape)
        tryVerify(function() { return !settings.visible })
        owner.close()
    }

    function test_restingPillNeedsThePillOn() {
        var form = createTemporaryObject(formComponent, this)
        var resting = findChild(form, "restingToggle")
        verify(resting.enabled)
        mouseClick(findChild(form, "pillToggle"))
        compare(App.settings.pillEnabled, false)
        verify(!resting.enabled)
        compare(resting.checked, App.settings.pillResting)
    }

    function openSheet(stable) {
        var sheet = createTemporaryObject(sheetComponent, this, { stable: stable })
        addedSpy.clear()
        cancelledSpy.clear()
        addedSpy.target = sheet
        cancelledSpy.target = sheet
        sheet.forceActiveFocus()
        return sheet
    }

    function test_sheetShowsBothCommands() {
        var sheet = openSheet(true)
        var commands = []
        function walk(item) {
            for (var i = 0; i < item.children.length; ++i) {
                if (item.children[i].objectName === "hookCommand") commands.push(item.children[i].text)
                walk(item.children[i])
            }
        }
        walk(sheet)
        compare(commands, ["\"/usr/lib/quillbay/quillbay-cli\" session start --tool claude-code",
                           "\"/usr/lib/quillbay/quillbay-cli\" session end --tool claude-code"])
        verify(!findChild(sheet, "unstableWarning").visible)
    }

    function test_sheetFixedTexts() {
        var sheet = openSheet(true)
        compare(findChild(sheet, "sheetTitle").text, "Connect Claude Code")
        compare(sheet.Accessible.name, "Connect Claude Code")
        compare(findChild(sheet, "introText").text,
                "Quillbay will add these two hooks to **~/.claude/settings.json**. Everything else in "
                + "the file stays; a dated backup is saved next to it first. Disconnect removes exactly "
                + "these entries.")
        compare(findChild(sheet, "storageNote").text,
                "Each is added as { \"hooks\": [{ \"type\": \"command\", \"command\": … }] } to that "
                + "event's list.")
        compare(findChild(sheet, "privacyNote").text,
                "The hooks run silently and never change what Claude Code does. They record the "
                + "session id, folder, times, and which processes and temporary folders it used — on "
                + "this computer only.")
        compare(findChild(sheet, "unstableWarning").text,
                "Install Quillbay first (cmake --install build) — the hooks point at this copy of "
                + "quillbay-cli, which may move.")
    }

    function test_returnAddsOnlyWhenStable_data() {
        return [{ tag: "stable", stable: true, added: 1 }, { tag: "may move", stable: false, added: 0 }]
    }

    function test_returnAddsOnlyWhenStable(data) {
        var sheet = openSheet(data.stable)
        compare(findChild(sheet, "addHooksButton").enabled, data.stable)
        compare(findChild(sheet, "unstableWarning").visible, !data.stable)
        keyClick(Qt.Key_Return)
        compare(addedSpy.count, data.added)
        keyClick(Qt.Key_Escape)
        compare(cancelledSpy.count, 1)
    }
}
