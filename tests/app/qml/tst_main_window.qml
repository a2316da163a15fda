import QtQuick
import QtTest
import Quillbay 1.0

TestCase {
    name: "RootView"

    Component {
        id: rootView
        RootView {}
    }

    function test_rootViewLoads() {
        var view = createTemporaryObject(rootView, this)
        verify(view !== null)
    }
}
