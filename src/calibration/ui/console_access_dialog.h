#pragma once

class QWidget;

namespace korvex {

class ConsoleGate;
class ModalOverlay;

// "Command Console Access": the console password dialog the gate's delay leads to. "Access"
// closes it and hands the entry to the gate, which opens the console or says "Incorrect
// password"; Enter in the field does nothing, and a tap outside closes it.
ModalOverlay* showCommandConsolePasswordDialog(QWidget* host, ConsoleGate& gate);

}  // namespace korvex
