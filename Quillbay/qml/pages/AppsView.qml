import QtQuick

PagePlaceholder {
    page: "apps"
    property string query: ""
    property var chosen: null
    property bool showApple: false
}
