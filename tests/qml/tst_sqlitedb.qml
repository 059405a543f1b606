import QtQuick 2.4
import QtTest 1.0
import user.SqliteDb 1.0

// The interface calls the store straight from QML, including the saves
// with one argument per window coordinate.
Item {
    id: root
    width: 200
    height: 200
    visible: true

    SqliteDb {
        id: sqlite
    }

    TestCase {
        name: "SqliteDbFromQml"

        function initTestCase() {
            verify(sqlite.connectDb())
            verify(sqlite.createDbTable())
        }

        function test_saveModesFromQml() {
            verify(sqlite.saveMode4ch("Quad", 800, 450,
                                      4, 4, 396, 221, 400, 4, 396, 221,
                                      4, 225, 396, 221, 400, 225, 396, 221.5))
            compare(sqlite.readModeInfo4ch("Quad"),
                    "Quad,800,450,4,4,396,221,400,4,396,221,4,225,396,221,400,225,396,221.5")

            verify(sqlite.saveMode9ch("Nine", 800, 450,
                                      1, 2, 3, 4, 5, 6, 7, 8, 9,
                                      10, 11, 12, 13, 14, 15, 16, 17, 18,
                                      19, 20, 21, 22, 23, 24, 25, 26, 27,
                                      28, 29, 30, 31, 32, 33, 34, 35, 36.25))
            var fields = sqlite.readModeInfo9ch("Nine").split(",")
            compare(fields.length, 39)
            compare(fields[0], "Nine")
            compare(fields[3], "1")
            compare(fields[38], "36.25")
            compare(sqlite.getModeInfoDb9ch("name", sqlite.readModeIndex9ch()), "Nine")
        }

        function test_devicesAndSettingsFromQml() {
            verify(sqlite.insertDb("Dev1", "192.168.1.20", "a0b1c2d3e4f5", "1500", "", "", ""))
            compare(sqlite.getInfoDb("ip", 1), "192.168.1.20")
            compare(sqlite.getArgument("channel"), "0")
            verify(sqlite.insertArgument("channel", "1"))
            compare(parseInt(sqlite.getArgument("channel")), 1)
        }
    }
}
