#pragma once

class QWidget;

// SIGTERM and SIGINT close the window, so the program ends as through its exit item.
void close_on_termination_signals(QWidget* window);
