import QtQuick
import Quillbay 1.0

// The why popover alone, as the harness photographs it: drawn once its content is given.
Item {
    id: shot
    property WhyPopoverModel content: null

    implicitWidth: 380
    implicitHeight: loader.status === Loader.Ready ? loader.implicitHeight : 300

    Loader {
        id: loader
        active: shot.content !== null
        sourceComponent: Component {
            WhyPopover {
                content: shot.content
            }
        }
    }
}
