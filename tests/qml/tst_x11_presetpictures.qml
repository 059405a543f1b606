import QtQuick 2.4
import QtTest 1.2

// The preset buttons keep only pictures reduced to the button's size. On the
// screen each must look as the whole 490 x 490 picture drawn into the button
// looks: the same pixels, give or take the renderer's rounding.
Item {
    id: top
    width: 200
    height: 120

    // What a button showed when it drew the whole picture.
    Rectangle {
        id: wholeBox
        x: 10; y: 10; width: 42; height: 42
        color: "white"
        Image { id: whole; anchors.fill: parent }
    }
    // What it shows now.
    Rectangle {
        id: reducedBox
        x: 80; y: 10; width: 42; height: 42
        color: "white"
        Image {
            id: reduced
            anchors.fill: parent
            sourceSize.width: parent.width
            sourceSize.height: parent.height
        }
    }

    TestCase {
        name: "PresetPictures"
        when: windowShown

        // Both buttons' pictures of both channel counts, pressed ones too.
        function pictureNames() {
            var names = []
            var files = ["../../qml/components/SelfBtn4ch.qml", "../../qml/components/SelfBtn9ch.qml"]
            for (var f = 0; f < files.length; ++f) {
                var c = Qt.createComponent(Qt.resolvedUrl(files[f]))
                compare(c.status, Component.Ready, c.errorString())
                var buttons = c.createObject(top)
                for (var i = 0; i < buttons.keyModel.count; ++i) {
                    var e = buttons.keyModel.get(i)
                    for (var n of [e.font, e.back])
                        if (names.indexOf(n) < 0)
                            names.push(n)
                }
                buttons.destroy()
            }
            return names
        }

        function test_reducedLooksAsWhole_data() {
            return pictureNames().map(function (n) { return { tag: n, name: n } })
        }

        function test_reducedLooksAsWhole(data) {
            whole.source = "qrc:/images/" + data.name
            reduced.source = "image://preset/images/" + data.name
            tryCompare(whole, "status", Image.Ready)
            tryCompare(reduced, "status", Image.Ready)
            compare(reduced.implicitWidth, 42)
            waitForRendering(top)
            var a = grabImage(wholeBox)
            var b = grabImage(reducedBox)
            var worst = 0, where = ""
            for (var y = 0; y < 42; ++y) {
                for (var x = 0; x < 42; ++x) {
                    var p = a.pixel(x, y), q = b.pixel(x, y)
                    var d = Math.max(Math.abs(p.r - q.r), Math.abs(p.g - q.g), Math.abs(p.b - q.b)) * 255
                    if (d > worst) {
                        worst = d
                        where = x + "," + y + ": " + p + " against " + q
                    }
                }
            }
            verify(worst <= 2, "largest difference " + worst.toFixed(1) + " at " + where)
        }
    }
}
