import QtQuick

PagePlaceholder {
    page: "ai"
    property string projectFilter: "all"
}
