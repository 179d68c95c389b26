// The numbered messages, the message and prompt lines, confirmations and key waits.
#pragma once

namespace kestralo {

inline constexpr int message_count = 56;

const char* getMessage(int num);
void putMessage(int num);
void putPrompt(int num);
void showMessage(int num);
int getOK(int num1, int num2);
// The same with message `prompt` on the prompt line in place of message 9.
int getOK(int num1, int num2, int prompt);
int areUSure();
void beep(int time);
void pause();

} // namespace kestralo
