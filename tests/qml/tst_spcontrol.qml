import QtQuick 2.4
import QtTest 1.0
import user.SpControl 1.0

// The interface calls the serial link straight from QML and listens to its
// signals by name; without a port every request ends by its time-out.
Item {
    id: root
    width: 200
    height: 200
    visible: true

    SpControl {
        id: serialPort
    }

    SignalSpy { id: openFailed; target: serialPort; signalName: "openSpFailed" }
    SignalSpy { id: miss; target: serialPort; signalName: "missDevice" }
    SignalSpy { id: readFail; target: serialPort; signalName: "readBackFail" }
    SignalSpy { id: verFail; target: serialPort; signalName: "versionFail" }

    TestCase {
        name: "SpControlFromQml"

        function test_slotsAndSignalsFromQml() {
            // What the port button hands over when no port is listed.
            compare(serialPort.openSerialPort("[No"), false)
            compare(openFailed.count, 1)
            serialPort.closeSerialPort()

            serialPort.anyFourSplit(1, 674, 404,
                "4,4,333,198,337,4,333,198,4,202,333,198,337,202,333,198,0,674,404", 0)
            miss.wait(1000)
            compare(miss.count, 1)

            serialPort.readBack(1)
            readFail.wait(1000)
            serialPort.sendVersion()
            verFail.wait(1000)
            serialPort.playTime("30")
            miss.wait(1000)
            compare(miss.count, 2)
        }
    }
}
