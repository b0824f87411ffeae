<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AnswerRecorder</name>
    <message>
        <source>Word Book</source>
        <translation>单词库</translation>
    </message>
</context>
<context>
    <name>BookMenu</name>
    <message>
        <source>Word Book</source>
        <translation>单词库</translation>
    </message>
    <message>
        <source>There is no built-in word book %1.</source>
        <translation>没有名为 %1 的内置单词库。</translation>
    </message>
    <message>
        <source>The review book has no words yet. Every word answered wrongly in the quiz is kept there.</source>
        <translation>错词本里还没有单词。测试中答错的每个单词都会记在那里。</translation>
    </message>
    <message>
        <source>The word book of the last run, %1, cannot be read, so the default book is used.</source>
        <translation>无法读取上次使用的单词库 %1，现使用默认单词库。</translation>
    </message>
    <message>
        <source>The review book is empty now.</source>
        <translation>错词本已清空</translation>
    </message>
    <message>
        <source>The review book of the last run is empty now, so the default book is used.</source>
        <translation>上次使用的错词本已经没有单词，现使用默认单词库。</translation>
    </message>
    <message>
        <source>No word is due for review now. The next word is due at %1.</source>
        <translation>现在没有要复习的单词。下一个单词在 %1 到期。</translation>
    </message>
    <message>
        <source>No word is due for review yet: the words answered in the quiz come back here when they are due.</source>
        <translation>还没有要复习的单词：测试中答过的单词到期后会出现在这里。</translation>
    </message>
    <message>
        <source>No new words are set for a day (每日新词 0).</source>
        <translation>每日新词设为 0：今天没有新词。</translation>
    </message>
    <message>
        <source>Today&apos;s %1 new words are learnt. More come tomorrow.</source>
        <translation>今天的 %1 个新词已学完，明天还有新词。</translation>
    </message>
    <message>
        <source>Every word of this book has been answered: none is new.</source>
        <translation>本词库的每个单词都已答过，没有新词了。</translation>
    </message>
    <message>
        <source>生词本 has no words yet. Look a word up (right-click it in the reader, or press Ctrl+D) and choose 加入生词本.</source>
        <translation>生词本里还没有单词。查一个词（在朗读框里右击它，或按 Ctrl+D），然后选择“加入生词本”。</translation>
    </message>
    <message>
        <source>生词本 of the last run is empty now, so the default book is used.</source>
        <translation>上次使用的生词本现在是空的，因此使用默认词库。</translation>
    </message>
</context>
<context>
    <name>Form1</name>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>The speech engine could not be started, so the program cannot run.
%1</source>
        <translation>语音引擎无法启动，程序不能运行。
%1</translation>
    </message>
</context>
<context>
    <name>LookupController</name>
    <message>
        <source>There is no word on screen to look up.</source>
        <translation>屏幕上没有可查的单词。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has no meaning in any book or in WordNet, so there is nothing to study.</source>
        <translation>“%1”在词库和 WordNet 中都没有释义，没有可学习的内容。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is already in 生词本.</source>
        <translation>“%1”已在生词本中。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is kept in 生词本 (%2 words).</source>
        <translation>“%1”已加入生词本（共 %2 个单词）。</translation>
    </message>
</context>
<context>
    <name>LookupWindow</name>
    <message>
        <source>Look-up result</source>
        <translation>查词结果</translation>
    </message>
    <message>
        <source>Speak the word</source>
        <translation>朗读单词</translation>
    </message>
    <message>
        <source>Keep the word in 生词本</source>
        <translation>把单词加入生词本</translation>
    </message>
    <message>
        <source>Look-up status</source>
        <translation>查词状态</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is in no word book and not in WordNet.</source>
        <translation>“%1”不在任何词库中，WordNet 中也没有。</translation>
    </message>
</context>
<context>
    <name>ProgressKeeper</name>
    <message>
        <source>Progress</source>
        <translation>学习进度</translation>
    </message>
</context>
<context>
    <name>QtFileDialog</name>
    <message>
        <source>%1
This file is read-only. Choose another name.</source>
        <translation>%1
这个文件是只读的。请换一个文件名。</translation>
    </message>
    <message>
        <source>%1
This folder does not exist. Check the path.</source>
        <translation>%1
这个文件夹不存在。请检查路径。</translation>
    </message>
</context>
<context>
    <name>QtProgressDialog</name>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>SpeechExport</name>
    <message>
        <source>File Saved</source>
        <translation>文件已保存</translation>
    </message>
    <message>
        <source>%1 file successfully written!</source>
        <translation>%1 文件已成功写入！</translation>
    </message>
    <message>
        <source>Writing the wave file...</source>
        <translation>正在写入 WAV 文件……</translation>
    </message>
    <message>
        <source>Writing the %1 file...</source>
        <translation>正在写入 %1 文件……</translation>
    </message>
</context>
<context>
    <name>SpeechReader</name>
    <message>
        <source>No sound device: nothing is heard</source>
        <translation>无声音设备，听不到</translation>
    </message>
</context>
<context>
    <name>StatsWindow</name>
    <message>
        <source>Due now: %1    Streak: %2 day    Last 30 days: %3 answers, %4% right</source>
        <translation>现在到期：%1    连续学习：%2 天    最近 30 天：答题 %3 次，正确 %4%</translation>
    </message>
    <message>
        <source>Words due</source>
        <translation>到期单词</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>今天</translation>
    </message>
    <message>
        <source>Tomorrow</source>
        <translation>明天</translation>
    </message>
    <message>
        <source>Words due in the coming days</source>
        <translation>近几天到期的单词</translation>
    </message>
    <message>
        <source>Answers</source>
        <translation>答题数</translation>
    </message>
    <message>
        <source>Share right (%)</source>
        <translation>正确率 (%)</translation>
    </message>
    <message>
        <source>Study statistics</source>
        <translation>学习统计</translation>
    </message>
    <message>
        <source>Word book</source>
        <translation>词书</translation>
    </message>
    <message>
        <source>Words seen</source>
        <translation>学过的单词</translation>
    </message>
    <message>
        <source>In review</source>
        <translation>复习中</translation>
    </message>
    <message>
        <source>Held (over 21 days)</source>
        <translation>已掌握 (稳定度超过 21 天)</translation>
    </message>
    <message>
        <source>Due now: %1    Streak: %2 days    Last 30 days: %3 answers, %4% right</source>
        <translation>现在到期：%1    连续学习：%2 天    最近 30 天：答题 %3 次，正确 %4%</translation>
    </message>
    <message>
        <source>Answers per day, %1 to %2</source>
        <translation>每天的答题数 (%1 至 %2)</translation>
    </message>
    <message>
        <source>Hard words (missed %1 times or more): %2</source>
        <translation>难词（答错 %1 次以上）：%2</translation>
    </message>
</context>
<context>
    <name>StudyLoop</name>
    <message>
        <source>No word of this book can be typed: each headword holds Chinese characters or is longer than %1 characters. The quiz goes back to the mode chosen before.</source>
        <translation>本词库没有可听写的单词：每个单词都含有汉字或超过 %1 个字符。测试回到之前选择的模式。</translation>
    </message>
    <message>
        <source>Dictation</source>
        <translation>听写</translation>
    </message>
    <message>
        <source>No answer yet</source>
        <translation>尚未作答</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>答对</translation>
    </message>
    <message>
        <source>Wrong</source>
        <translation>答错</translation>
    </message>
    <message>
        <source>Today&apos;s review is done: no word is due now.</source>
        <translation>今日复习已完成：现在没有到期的单词。</translation>
    </message>
    <message>
        <source>Today&apos;s new words are done.</source>
        <translation>今天的新词已学完。</translation>
    </message>
    <message>
        <source>Words answered: %1, right: %2%.</source>
        <translation>共答 %1 个词，答对 %2%。</translation>
    </message>
    <message>
        <source>The next word is due at %1.</source>
        <translation>下一个单词于 %1 到期。</translation>
    </message>
    <message>
        <source>Today&apos;s Review</source>
        <translation>今日复习</translation>
    </message>
    <message>
        <source>New Words</source>
        <translation>学习新词</translation>
    </message>
</context>
<context>
    <name>accessibility</name>
    <message>
        <source>Phonetic transcription of the word</source>
        <translation>单词的音标</translation>
    </message>
    <message>
        <source>The English word</source>
        <translation>英文单词</translation>
    </message>
    <message>
        <source>The Chinese meaning</source>
        <translation>中文释义</translation>
    </message>
    <message>
        <source>Score: the share of right answers</source>
        <translation>得分：答对的比例</translation>
    </message>
    <message>
        <source>Words in the book</source>
        <translation>单词库的单词数</translation>
    </message>
    <message>
        <source>The book in use</source>
        <translation>当前单词库</translation>
    </message>
    <message>
        <source>Progress through the book</source>
        <translation>学习进度</translation>
    </message>
    <message>
        <source>Answer 1 (key 1)</source>
        <translation>答案 1（按键 1）</translation>
    </message>
    <message>
        <source>Answer 2 (key 2)</source>
        <translation>答案 2（按键 2）</translation>
    </message>
    <message>
        <source>Answer 3 (key 3)</source>
        <translation>答案 3（按键 3）</translation>
    </message>
    <message>
        <source>Answer 4 (key 4)</source>
        <translation>答案 4（按键 4）</translation>
    </message>
    <message>
        <source>The word as you heard it</source>
        <translation>听到的单词</translation>
    </message>
    <message>
        <source>Your spelling, letter by letter</source>
        <translation>你的拼写，逐个字母</translation>
    </message>
    <message>
        <source>Speech panel</source>
        <translation>朗读面板</translation>
    </message>
    <message>
        <source>Opens or closes the reader (Space)</source>
        <translation>打开或关闭朗读面板（空格键）</translation>
    </message>
    <message>
        <source>Back to the window</source>
        <translation>回到窗口</translation>
    </message>
    <message>
        <source>Text to read aloud</source>
        <translation>要朗读的文本</translation>
    </message>
    <message>
        <source>Voice A</source>
        <translation>语音A</translation>
    </message>
    <message>
        <source>Voice B</source>
        <translation>语音B</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>速度</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>音量</translation>
    </message>
    <message>
        <source>WAV format of the export</source>
        <translation>导出 WAV 的格式</translation>
    </message>
    <message>
        <source>Opens a text file in the reader</source>
        <translation>在朗读面板中打开文本文件</translation>
    </message>
    <message>
        <source>Reads the text aloud, or stops</source>
        <translation>朗读文本，或停止朗读</translation>
    </message>
    <message>
        <source>Exports the text to a WAV file</source>
        <translation>把文本导出为 WAV 文件</translation>
    </message>
    <message>
        <source>Times each sentence is read</source>
        <translation>每句朗读的遍数</translation>
    </message>
    <message>
        <source>Pause after each sentence, in seconds</source>
        <translation>每句之后的停顿（秒）</translation>
    </message>
</context>
<context>
    <name>cli</name>
    <message>
        <source> Try &quot;vocab-trainer --help&quot;.</source>
        <translation>请参看“vocab-trainer --help”。</translation>
    </message>
    <message>
        <source>speak takes one text file, not %1.</source>
        <translation>speak 只接受一个文本文件，而不是 %1 个。</translation>
    </message>
    <message>
        <source>speak needs either -o OUT or --play.</source>
        <translation>speak 需要 -o OUT 或 --play 二者之一。</translation>
    </message>
    <message>
        <source>-o needs a file name.</source>
        <translation>-o 需要一个文件名。</translation>
    </message>
    <message>
        <source>--rate takes a whole number from -10 to 10.</source>
        <translation>--rate 需要 -10 到 10 之间的整数。</translation>
    </message>
    <message>
        <source>--volume takes a whole number from 0 to 100.</source>
        <translation>--volume 需要 0 到 100 之间的整数。</translation>
    </message>
    <message>
        <source>There is no format &quot;%1&quot;; &quot;vocab-trainer formats&quot; lists them.</source>
        <translation>没有格式“%1”；“vocab-trainer formats”列出所有格式。</translation>
    </message>
    <message>
        <source>--jobs takes a whole number from 1.</source>
        <translation>--jobs 需要不小于 1 的整数。</translation>
    </message>
    <message>
        <source>--jobs %1 is more than the %2 cores this process may use; %2 workers are used.</source>
        <translation>--jobs %1 多于本进程可用的 %2 个核心；改用 %2 个工作进程。</translation>
    </message>
    <message>
        <source>check-book takes one word-book file.</source>
        <translation>check-book 只接受一个单词库文件。</translation>
    </message>
    <message>
        <source>%1 takes no arguments.</source>
        <translation>%1 不接受参数。</translation>
    </message>
    <message>
        <source>The argument &quot;%1&quot; is not text in this system&apos;s encoding; give the file a name that is.</source>
        <translation>参数“%1”不是本系统编码的文本；请给文件换一个这样的名字。</translation>
    </message>
    <message>
        <source>Unknown option &quot;%1&quot;.</source>
        <translation>未知选项“%1”。</translation>
    </message>
    <message>
        <source>Unknown command &quot;%1&quot;.</source>
        <translation>未知命令“%1”。</translation>
    </message>
    <message>
        <source>Unknown option &quot;%1%2&quot;.</source>
        <translation>未知选项“%1%2”。</translation>
    </message>
</context>
<context>
    <name>lookup</name>
    <message>
        <source>WordNet&apos;s database (the package wordnet-base) is not in %1: %2 cannot be read</source>
        <translation>%1 中没有 WordNet 数据库（wordnet-base 软件包）：无法读取 %2</translation>
    </message>
    <message>
        <source>%1, so only the word books&apos; entries are shown.</source>
        <translation>%1，因此只显示词库中的词条。</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>vocab-trainer: the trainer is already running and came to the front; --reset-settings applies to a new start (end it first, or add --new-instance).</source>
        <translation>vocab-trainer：背单词窗口已在运行，已将它调到前面；--reset-settings 只在重新启动时生效（请先退出它，或加上 --new-instance）。</translation>
    </message>
</context>
<context>
    <name>progress</name>
    <message>
        <source>unknown error</source>
        <translation>未知错误</translation>
    </message>
    <message>
        <source>the write-ahead journal cannot be used</source>
        <translation>无法使用预写日志</translation>
    </message>
    <message>
        <source>it was written by a newer version of the program (schema %1)</source>
        <translation>它由更新版本的程序写入 (结构版本 %1)</translation>
    </message>
    <message>
        <source>Progress cannot be saved in %1: %2. The quiz goes on without it.</source>
        <translation>学习进度无法保存到 %1：%2。测试照常进行，但不记录进度。</translation>
    </message>
    <message>
        <source>the folder %1 cannot be made</source>
        <translation>无法创建文件夹 %1</translation>
    </message>
    <message>
        <source>it is damaged (%1) and cannot be moved aside</source>
        <translation>文件已损坏 (%1)，且无法移开</translation>
    </message>
    <message>
        <source>The progress file %1 was damaged (%2). It was moved aside as %3 and a new one was started.</source>
        <translation>学习进度文件 %1 已损坏 (%2)。它已被改名为 %3，并新建了一个进度文件。</translation>
    </message>
    <message>
        <source>The progress file is not open.</source>
        <translation>学习进度文件没有打开。</translation>
    </message>
    <message>
        <source>The answer could not be saved in %1: %2.</source>
        <translation>答题记录无法保存到 %1：%2。</translation>
    </message>
    <message>
        <source>The answer could not be taken back in %1: %2.</source>
        <translation>无法在 %1 中撤销这次回答：%2。</translation>
    </message>
</context>
<context>
    <name>settings::SettingsStore</name>
    <message>
        <source>The settings cannot be saved to %1; this run&apos;s choices will not be remembered.</source>
        <translation>无法把设置保存到 %1，本次的选择不会被记住。</translation>
    </message>
    <message>
        <source>The settings file %1 is not a regular file, so it is not read and this run&apos;s choices will not be remembered; the defaults are used.</source>
        <translation>设置文件 %1 不是普通文件，因此不读取它，本次的选择也不会被记住；现使用默认设置。</translation>
    </message>
    <message>
        <source>The settings file %1 was damaged; it was moved to %2 and the defaults are used.</source>
        <translation>设置文件 %1 已损坏，已移至 %2，现使用默认设置。</translation>
    </message>
    <message>
        <source>The settings file %1 is damaged and could not be moved aside; the defaults are used.</source>
        <translation>设置文件 %1 已损坏，且无法移开；现使用默认设置。</translation>
    </message>
</context>
<context>
    <name>speech</name>
    <message>
        <source>The speech engine could not start: %1</source>
        <translation>语音引擎无法启动：%1</translation>
    </message>
    <message>
        <source>The speech engine has no output: %1</source>
        <translation>语音引擎没有输出：%1</translation>
    </message>
    <message>
        <source>The speech engine has no English voice.</source>
        <translation>语音引擎没有英语语音。</translation>
    </message>
    <message>
        <source>There is no voice &quot;%1&quot;.</source>
        <translation>没有语音“%1”。</translation>
    </message>
    <message>
        <source>The voice &quot;%1&quot; could not be loaded.</source>
        <translation>无法载入语音“%1”。</translation>
    </message>
    <message>
        <source>The speech engine failed to speak.</source>
        <translation>语音引擎朗读失败。</translation>
    </message>
    <message>
        <source>no free temporary name</source>
        <translation>没有可用的临时文件名</translation>
    </message>
    <message>
        <source>The file %1 could not be written: %2</source>
        <translation>无法写入文件 %1：%2</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>它是一个文件夹</translation>
    </message>
    <message>
        <source>The file %1 could not be finished: %2</source>
        <translation>无法完成文件 %1：%2</translation>
    </message>
    <message>
        <source>The file %1 could not be saved: %2</source>
        <translation>无法保存文件 %1：%2</translation>
    </message>
    <message>
        <source>The file stream is not open.</source>
        <translation>文件流没有打开。</translation>
    </message>
    <message>
        <source>The file stream was closed.</source>
        <translation>文件流已关闭。</translation>
    </message>
    <message>
        <source>it could not grow past 4 GiB</source>
        <translation>文件不能超过 4 GiB</translation>
    </message>
    <message>
        <source>Writing %1 failed: %2</source>
        <translation>写入 %1 失败：%2</translation>
    </message>
    <message>
        <source>its audio could not be read back</source>
        <translation>无法读回其中的音频</translation>
    </message>
    <message>
        <source>The flite speech engine has no voice.</source>
        <translation>flite 语音引擎没有语音。</translation>
    </message>
    <message>
        <source>The resampler could not start: %1</source>
        <translation>重采样器无法启动：%1</translation>
    </message>
    <message>
        <source>No speech engine was given.</source>
        <translation>没有提供语音引擎。</translation>
    </message>
    <message>
        <source>The voice &quot;%1&quot; is not installed.</source>
        <translation>语音“%1”没有安装。</translation>
    </message>
    <message>
        <source>Unknown speak flags %1.</source>
        <translation>未知的朗读标志 %1。</translation>
    </message>
    <message>
        <source>No voice is installed.</source>
        <translation>没有安装任何语音。</translation>
    </message>
    <message>
        <source>it is read-only</source>
        <translation>它是只读的</translation>
    </message>
    <message>
        <source>The Mandarin voice cannot be joined to this voice.</source>
        <translation>普通话语音无法与此语音衔接。</translation>
    </message>
    <message>
        <source>Stopped: %1 was left as it was; what was spoken is in %2.</source>
        <translation>已停止：%1 保持原样，已朗读的部分保存在 %2。</translation>
    </message>
    <message>
        <source>no program reads from it</source>
        <translation>没有程序在读取它</translation>
    </message>
    <message>
        <source>only a WAV stream can be written through it</source>
        <translation>只能以 WAV 流写入它</translation>
    </message>
    <message>
        <source>a part of it is missing</source>
        <translation>其中一部分缺失</translation>
    </message>
    <message>
        <source>The festival speech engine is not installed.</source>
        <translation>未安装 festival 语音引擎。</translation>
    </message>
    <message>
        <source>The festival speech engine could not start.</source>
        <translation>festival 语音引擎无法启动。</translation>
    </message>
    <message>
        <source>The festival speech engine stopped.</source>
        <translation>festival 语音引擎已停止。</translation>
    </message>
    <message>
        <source>festival has none of the voices this program speaks installed.</source>
        <translation>festival 没有安装本程序可用的语音。</translation>
    </message>
    <message>
        <source>festival could not speak &quot;%1&quot;.</source>
        <translation>festival 无法朗读“%1”。</translation>
    </message>
    <message>
        <source>The festival voice speaks at %1 Hz, not %2 Hz.</source>
        <translation>festival 语音的采样率是 %1 Hz，而不是 %2 Hz。</translation>
    </message>
    <message>
        <source>festival could not load the voice &quot;%1&quot;.</source>
        <translation>festival 无法载入语音“%1”。</translation>
    </message>
    <message>
        <source>The festival voice cannot change its speed.</source>
        <translation>festival 语音无法改变语速。</translation>
    </message>
</context>
<context>
    <name>system</name>
    <message>
        <source>no such file or folder</source>
        <translation>没有这个文件或文件夹</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>权限被拒绝</translation>
    </message>
    <message>
        <source>no space left on the disk</source>
        <translation>磁盘空间不足</translation>
    </message>
    <message>
        <source>the disk is read-only</source>
        <translation>磁盘是只读的</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>它是一个文件夹</translation>
    </message>
    <message>
        <source>the name is too long</source>
        <translation>名称太长</translation>
    </message>
    <message>
        <source>the disk could not be read or written</source>
        <translation>磁盘读写出错</translation>
    </message>
</context>
<context>
    <name>text</name>
    <message>
        <source>it is not a text file (most of its bytes are no letters in any encoding the program reads)</source>
        <translation>它不是文本文件（它的大部分字节在本程序能读的任何编码里都不是文字）</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; could not be read: %2.</source>
        <translation>无法读取文件“%1”：%2。</translation>
    </message>
    <message>
        <source>No file was chosen.</source>
        <translation>没有选择文件。</translation>
    </message>
    <message>
        <source>it does not exist</source>
        <translation>它不存在</translation>
    </message>
    <message>
        <source>it is a folder, not a file</source>
        <translation>它是文件夹，不是文件</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>它不是普通文件</translation>
    </message>
    <message>
        <source>you have no permission to read it</source>
        <translation>你没有读取它的权限</translation>
    </message>
    <message>
        <source>it is larger than 256 MB</source>
        <translation>它大于 256 MB</translation>
    </message>
    <message>
        <source>it gives no data without waiting</source>
        <translation>它不等待就给不出数据</translation>
    </message>
</context>
<context>
    <name>wordbook</name>
    <message>
        <source>%1 lines were left out because they hold bytes that are not text in the file&apos;s encoding.</source>
        <translation>有 %1 行含有不属于该文件编码的字节，已略去。</translation>
    </message>
    <message>
        <source>%1 line was left out because it holds bytes that are not text in the file&apos;s encoding.</source>
        <translation>有 %1 行含有不属于该文件编码的字节，已略去。</translation>
    </message>
    <message>
        <source>The built-in word list %1 is missing.</source>
        <translation>缺少内置单词表 %1。</translation>
    </message>
    <message>
        <source>The review book %1 cannot be saved: %2.</source>
        <translation>无法保存错词本 %1：%2。</translation>
    </message>
    <message>
        <source>its folder cannot be made</source>
        <translation>无法创建它的文件夹</translation>
    </message>
    <message>
        <source>another program holds it</source>
        <translation>另一个程序正在使用它</translation>
    </message>
    <message>
        <source>its folder cannot be written</source>
        <translation>无法写入它的文件夹</translation>
    </message>
    <message>
        <source>it cannot be read</source>
        <translation>无法读取它</translation>
    </message>
    <message>
        <source>Loaded %1 word.</source>
        <translation>已载入 %1 个单词。</translation>
    </message>
    <message>
        <source>Loaded %1 words.</source>
        <translation>已载入 %1 个单词。</translation>
    </message>
    <message>
        <source>%1 line was left out because it is not of the form word[phonetic]meaning.</source>
        <translation>有 %1 行不是“单词[音标]释义”的格式，已略去。</translation>
    </message>
    <message>
        <source>%1 lines were left out because they are not of the form word[phonetic]meaning.</source>
        <translation>有 %1 行不是“单词[音标]释义”的格式，已略去。</translation>
    </message>
    <message>
        <source>%1 more word was left out: a word book holds at most %2 words.</source>
        <translation>另有 %1 个单词被略去：一个单词库最多容纳 %2 个单词。</translation>
    </message>
    <message>
        <source>%1 more words were left out: a word book holds at most %2 words.</source>
        <translation>另有 %1 个单词被略去：一个单词库最多容纳 %2 个单词。</translation>
    </message>
    <message>
        <source>The file holds no words, so the current book stays.</source>
        <translation>这个文件里没有单词，当前单词库保持不变。</translation>
    </message>
    <message>
        <source>Each line of a word book reads word[phonetic]meaning.</source>
        <translation>单词库的每一行格式为“单词[音标]释义”。</translation>
    </message>
    <message>
        <source>%1 line was left out because it is longer than %2 characters.</source>
        <translation>有 %1 行长于 %2 个字符，已略去。</translation>
    </message>
    <message>
        <source>%1 lines were left out because they are longer than %2 characters.</source>
        <translation>有 %1 行长于 %2 个字符，已略去。</translation>
    </message>
    <message>
        <source>The word book %1 (%2) cannot be saved: %3.</source>
        <translation>无法保存词库 %1（%2）：%3。</translation>
    </message>
</context>
</TS>
