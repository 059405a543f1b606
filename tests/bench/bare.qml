import QtQuick 2.4

Rectangle {
    width: 1024
    height: 768
    color: "gray"
}
