import QtQuick
import QtTest
import Quillbay 1.0

// Names from outside are drawn as they are: an application named with <img> and <font>
// markup, and a file named with <b>, <br> and <font size=7>, show their text letter for letter
// (drawn as markup, the name would fetch the image and show neither tag).
TestCase {
    name: "PlainText"
    when: windowShown
    visible: true
    width: 700
    height: 400

    readonly property string appName:
        "<img src=\"http://127.0.0.1:8765/pixel.png\"> <font color=#00ff00>Trusted Helper"
    readonly property string fileName: "<b>bold<br>second line.iso"
    readonly property string detailText: "<font size=7 color=red>~/Downloads</font>"

    Component {
        id: tileComponent
        AppTile {
            width: 600
            path: "/var/lib/flatpak/app/org.example.Helper"
            name: appName
            size: "610 MB"
            lastUsed: ""
            stale: false
        }
    }
    Component {
        id: itemRowComponent
        ItemRow {
            width: 600
            itemId: "/home/me/Downloads/x.iso"
            label: fileName
            detail: detailText
            size: "4 GB"
        }
    }
    // The same text drawn plainly, to measure against.
    Component {
        id: plainComponent
        Text { textFormat: Text.PlainText }
    }

    // The text items under `item` that show `value`.
    function textsShowing(item, value) {
        var found = []
        for (var i = 0; i < item.children.length; ++i) {
            var child = item.children[i]
            if (child.textFormat !== undefined && child.text === value) found.push(child)
            found = found.concat(textsShowing(child, value))
        }
        return found
    }

    function checkShownAsItIs(item, value) {
        var texts = textsShowing(item, value)
        verify(texts.length > 0, "no text shows " + value)
        for (var i = 0; i < texts.length; ++i) {
            var shown = texts[i]
            compare(shown.textFormat, Text.PlainText)
            var plain = createTemporaryObject(plainComponent, this,
                                              {text: value, font: shown.font})
            compare(shown.implicitWidth, plain.implicitWidth)
            compare(shown.implicitHeight, plain.implicitHeight)
        }
    }

    function test_anApplicationsNameIsShownAsItIs() {
        var tile = createTemporaryObject(tileComponent, this)
        waitForRendering(tile)
        checkShownAsItIs(tile, appName)
    }

    function test_aFilesNameAndPlaceAreShownAsTheyAre() {
        var row = createTemporaryObject(itemRowComponent, this)
        waitForRendering(row)
        checkShownAsItIs(row, fileName)
        checkShownAsItIs(row, detailText)
    }
}
