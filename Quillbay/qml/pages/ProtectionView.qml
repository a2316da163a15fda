import QtQuick

PagePlaceholder {
    page: "protection"
    property bool showAll: false
    property var confirm: null
}
