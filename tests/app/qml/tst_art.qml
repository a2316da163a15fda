import QtQuick
import QtTest
import Quillbay 1.0

TestCase {
    name: "Art"

    Component {
        id: mascot
        FoxMascot { frozenTime: 0 }
    }
    Component {
        id: orbit
        FoxOrbit { frozenTime: 3 }
    }
    Component {
        id: sphere
        ParticleSphere { width: 200; height: 200; frozenTime: 0 }
    }
    Component {
        id: stills
        Item {
            CurledFox { breathe: 1; tailFlick: 8; eyesClosed: false }
        }
    }

    function test_mascotFrame_data() {
        return [
            { tag: "asleep", mood: "asleep", height: 100 },
            { tag: "idle", mood: "idle", height: 80 },
            { tag: "running", mood: "running", height: 80 },
            { tag: "happy", mood: "happy", height: 80 },
        ]
    }

    function test_mascotFrame(data) {
        var fox = createTemporaryObject(mascot, this, { mood: data.mood, size: 100 })
        verify(fox !== null)
        compare(fox.width, 100)
        compare(fox.height, data.height)
        compare(fox.Accessible.ignored, true)
    }

    function test_orbitPlacesTheRunningFoxOnTheTrack() {
        var view = createTemporaryObject(orbit, this, { mood: "running", radius: 100 })
        compare(view.width, 200)
        compare(view.height, 200)
        // Three seconds into a lap the fox stands at the bottom, feet to the centre.
        var fox = view.children[1]
        var centre = fox.mapToItem(view, fox.width / 2, fox.height / 2)
        fuzzyCompare(centre.x, 100, 0.01)
        fuzzyCompare(centre.y, 100 + 128, 0.01)
        compare(view.children[0].trackOpacity, 1)
        // A measured fox stands at its progress; any other mood puts it on top, no track.
        view.progress = 0.75
        centre = fox.mapToItem(view, fox.width / 2, fox.height / 2)
        fuzzyCompare(centre.x, 100 - 128, 0.01)
        fuzzyCompare(centre.y, 100, 0.01)
        view.mood = "idle"
        compare(view.children[0].trackOpacity, 0)
        centre = fox.mapToItem(view, fox.width / 2, fox.height / 2)
        fuzzyCompare(centre.x, 100, 0.01)
        fuzzyCompare(centre.y, 100 - 128, 0.01)
    }

    function test_sphereAndStillsLoad() {
        verify(createTemporaryObject(sphere, this, { mode: "cleaning", progress: 0.5 }) !== null)
        verify(createTemporaryObject(stills, this) !== null)
    }
}
