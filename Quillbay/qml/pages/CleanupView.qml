import QtQuick

PagePlaceholder {
    page: "cleanup"
}
