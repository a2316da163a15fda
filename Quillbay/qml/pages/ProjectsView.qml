import QtQuick

PagePlaceholder {
    page: "projects"
    property string sort: "size"
}
