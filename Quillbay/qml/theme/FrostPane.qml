import QtQuick

// The frosted pane behind a column: a dark green-grey body with a faint sheen and rim.
Rectangle {
    property bool reduceTransparency: false

    border.width: 0.5
    border.color: Qt.rgba(1, 1, 1, 0.14)
    gradient: Gradient {
        GradientStop { position: 0; color: Qt.rgba(0.07, 0.13, 0.12, reduceTransparency ? 1 : 0.62) }
        GradientStop { position: 1; color: Qt.rgba(0.04, 0.08, 0.08, reduceTransparency ? 1 : 0.62) }
    }
}
