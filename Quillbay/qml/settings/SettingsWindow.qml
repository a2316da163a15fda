import QtQuick
import QtQuick.Window
import Quillbay 1.0

// The Settings window. It opens centred on the window it belongs to (on its screen while
// that window is hidden, as when only the tray icon is up) and Escape closes it.
Window {
    id: settings
    objectName: "settings"
    title: "Quillbay Settings"
    width: 480
    height: 600
    visible: false
    color: Theme.ink

    // Centres the window on its owner, then shows, raises and activates it. Already open,
    // it stays where the user put it.
    function open() {
        if (!visible) {
            var owner = transientParent
            if (owner && owner.visible) {
                x = owner.x + Math.round((owner.width - width) / 2)
                y = owner.y + Math.round((owner.height - height) / 2)
            } else {
                x = Screen.virtualX + Math.round((Screen.width - width) / 2)
                y = Screen.virtualY + Math.round((Screen.height - height) / 2)
            }
        }
        show()
        raise()
        requestActivate()
    }

    Shortcut {
        sequence: "Escape"
        onActivated: settings.close()
    }

    SettingsView {
        anchors.fill: parent
    }
}
