import QtQuick
import QtTest
import Quillbay 1.0

TestCase {
    name: "Sound"

    function test_playsByNameAndIgnoresUnknownNames() {
        compare(typeof Sound.enabled, "boolean")
        Sound.play("tick")
        Sound.play("landed3")
        Sound.play("no such sound")
        Sound.play("")
    }
}
