import QtQuick

PagePlaceholder {
    page: "space"
}
