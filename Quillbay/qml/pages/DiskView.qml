import QtQuick

PagePlaceholder {
    page: "disk"
    property bool confirmSnapshots: false
}
