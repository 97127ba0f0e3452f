<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
  <context>
    <name>APIReferenceBuilder</name>
    <message>
      <source>Arguments</source>
      <translation>Аргументы</translation>
    </message>
    <message>
      <source>Returns</source>
      <translation>Возвращает</translation>
    </message>
    <message>
      <source>Usage</source>
      <translation>Использование</translation>
    </message>
    <message>
      <source>or</source>
      <translation>или</translation>
    </message>
  </context>
  <context>
    <name>BasePropertyView</name>
    <message>
      <source>Set default to</source>
      <translation>Установить по умолчанию</translation>
    </message>
  </context>
  <context>
    <name>ChannelStatusView</name>
    <message>
      <source>Signal quality</source>
      <translation>Качество сигнала</translation>
    </message>
  </context>
  <context>
    <name>CustomValuesView</name>
    <message>
      <source>Custom</source>
      <translation>Пользовательские</translation>
    </message>
  </context>
  <context>
    <name>GeneratorPanel</name>
    <message>
      <source>Generator</source>
      <translation>Генератор</translation>
    </message>
  </context>
  <context>
    <name>GeneratorType</name>
    <message>
      <source>Sine</source>
      <translation>Синус</translation>
    </message>
    <message>
      <source>Saw</source>
      <translation>Пила</translation>
    </message>
    <message>
      <source>Random</source>
      <translation>Случайный</translation>
    </message>
    <message>
      <source>Meander</source>
      <translation>Меандр</translation>
    </message>
    <message>
      <source>DoubleSine</source>
      <translation>Два синуса</translation>
    </message>
    <message>
      <source>ModulatedSine</source>
      <translation>Модулированный синус</translation>
    </message>
    <message>
      <source>ECG</source>
      <translation>ЭКГ</translation>
    </message>
  </context>
  <context>
    <name>Generic</name>
    <message>
      <source>Other</source>
      <translation>Другое</translation>
    </message>
    <message>
      <source>Annotations</source>
      <translation>Аннотации</translation>
    </message>
    <message>
      <source>Scale</source>
      <translation>Масштаб</translation>
    </message>
    <message>
      <source>View</source>
      <translation>Вид</translation>
    </message>
    <message>
      <source>uV</source>
      <translation>мкВ</translation>
    </message>
    <message>
      <source>mV</source>
      <translation>мВ</translation>
    </message>
    <message>
      <source>ms</source>
      <translation>мс</translation>
    </message>
    <message>
      <source>m</source>
      <translation>м</translation>
    </message>
    <message>
      <source>s</source>
      <translation>с</translation>
    </message>
    <message>
      <source>this app is already running</source>
      <translation>это приложение уже запущено</translation>
    </message>
    <message>
      <source>these apps are already running</source>
      <translation>эти приложения уже запущены</translation>
    </message>
    <message>
      <source>Cannot start because</source>
      <translation>Невозможно запустить, потому что</translation>
    </message>
    <message>
      <source>1.Common</source>
      <translation>Общие</translation>
    </message>
    <message>
      <source>2.DataProcessing</source>
      <translation>Обработка данных</translation>
    </message>
    <message>
      <source>3.UI</source>
      <translation>Интерфейс</translation>
    </message>
    <message>
      <source>6.VirtualDevices</source>
      <translation>Виртуальные устройства</translation>
    </message>
    <message>
      <source>High pass filter</source>
      <translation>Фильтр верхних частот</translation>
    </message>
    <message>
      <source>Low pass filter</source>
      <translation>Фильтр нижних частот</translation>
    </message>
    <message>
      <source>Band stop filter</source>
      <translation>Режекторный фильтр</translation>
    </message>
    <message>
      <source>Secondary band stop filter</source>
      <translation>Второй режекторный фильтр</translation>
    </message>
    <message>
      <source>4.Meditation</source>
      <translation>Медитация</translation>
    </message>
    <message>
      <source>5.Concentration</source>
      <translation>Концентрация</translation>
    </message>
    <message>
      <source>Updating UI</source>
      <translation>Обновление интерфейса</translation>
    </message>
    <message>
      <source>Horizontal scale</source>
      <translation>Горизонтальный масштаб</translation>
    </message>
    <message>
      <source>Vertical scale</source>
      <translation>Вертикальный масштаб</translation>
    </message>
    <message>
      <source>VirtualDevices</source>
      <translation>Виртуальные устройства</translation>
    </message>
    <message>
      <source>SignalType</source>
      <translation>Тип сигнала</translation>
    </message>
    <message>
      <source>GeneratorSamplingRate</source>
      <translation>Частота дискретизации</translation>
    </message>
    <message>
      <source>GeneratorAmplitude</source>
      <translation>Амплитуда</translation>
    </message>
    <message>
      <source>GeneratorBaseFrequency</source>
      <translation>Основная частота</translation>
    </message>
    <message>
      <source>GeneratorSecondFrequency</source>
      <translation>Вторая частота</translation>
    </message>
    <message>
      <source>GeneratorFrequencyIncrement</source>
      <translation>Прирост частоты</translation>
    </message>
    <message>
      <source>GeneratorECGbpm</source>
      <translation>Частота сердечных сокращений</translation>
    </message>
    <message>
      <source>GeneratorECGHRV</source>
      <translation>Вариабельность сердечного ритма</translation>
    </message>
    <message>
      <source>GeneratorChannelNames</source>
      <translation>Названия каналов</translation>
    </message>
    <message>
      <source>EDFPath</source>
      <translation>Файл EDF</translation>
    </message>
    <message>
      <source>Hz</source>
      <translation>Гц</translation>
    </message>
    <message>
      <source>bpm</source>
      <translation>уд/мин</translation>
    </message>
    <message>
      <source>Language</source>
      <translation>Язык</translation>
    </message>
    <message>
      <source>StartWithWindows</source>
      <translation>Запускать вместе с системой</translation>
    </message>
    <message>
      <source>StartDeviceSearchOnStartup</source>
      <translation>Искать устройства при запуске</translation>
    </message>
    <message>
      <source>AdvancedSettings</source>
      <translation>Расширенные настройки</translation>
    </message>
    <message>
      <source>HPF</source>
      <translation>Фильтр верхних частот</translation>
    </message>
    <message>
      <source>LPF</source>
      <translation>Фильтр нижних частот</translation>
    </message>
    <message>
      <source>BSF</source>
      <translation>Режекторный фильтр</translation>
    </message>
    <message>
      <source>BSF2</source>
      <translation>Второй режекторный фильтр</translation>
    </message>
    <message>
      <source>HPFOrder</source>
      <translation>Порядок фильтра верхних частот</translation>
    </message>
    <message>
      <source>LPFOrder</source>
      <translation>Порядок фильтра нижних частот</translation>
    </message>
    <message>
      <source>FullScreen</source>
      <translation>Полноэкранный режим</translation>
    </message>
    <message>
      <source>VisualYScale</source>
      <translation>Вертикальный масштаб</translation>
    </message>
    <message>
      <source>VisualXSeconds</source>
      <translation>Горизонтальный масштаб</translation>
    </message>
    <message>
      <source>VisualYOfflineScaleMKVPerMM</source>
      <translation>Вертикальный масштаб записей</translation>
    </message>
    <message>
      <source>VisualXOfflineMMPerSecond</source>
      <translation>Горизонтальный масштаб записей</translation>
    </message>
    <message>
      <source>VisualAntialiasing</source>
      <translation>Сглаживание</translation>
    </message>
    <message>
      <source>VisualRawGraphicMode</source>
      <translation>Ступеньки между отсчётами</translation>
    </message>
    <message>
      <source>CheckForNewVersion</source>
      <translation>Проверять новые версии</translation>
    </message>
    <message>
      <source>ForcedVersionCheck</source>
      <translation>Всегда проверять новые версии</translation>
    </message>
    <message>
      <source>DeviceDebug</source>
      <translation>Виртуальные устройства</translation>
    </message>
    <message>
      <source>RecordRawEDFAlongside</source>
      <translation>Записывать также нефильтрованные данные (BDF)</translation>
    </message>
    <message>
      <source>RecordTDFAlongside</source>
      <translation>Записывать также текстовый файл данных</translation>
    </message>
    <message>
      <source>ServiceAppMode</source>
      <translation>Служебный режим</translation>
    </message>
    <message>
      <source>SyncRecords</source>
      <translation>Синхронизировать записи</translation>
    </message>
    <message>
      <source>MeditationChannels</source>
      <translation>Каналы медитации</translation>
    </message>
    <message>
      <source>MeditationLowThresholdHistory</source>
      <translation>История нижнего порога медитации</translation>
    </message>
    <message>
      <source>MeditationTopThresholdHistory</source>
      <translation>История верхнего порога медитации</translation>
    </message>
    <message>
      <source>MeditationSmoothing</source>
      <translation>Сглаживание медитации</translation>
    </message>
    <message>
      <source>MeditationLimitTo100</source>
      <translation>Ограничить медитацию значением 100</translation>
    </message>
    <message>
      <source>MeditationMinFrequency</source>
      <translation>Нижняя частота медитации</translation>
    </message>
    <message>
      <source>MeditationMaxFrequency</source>
      <translation>Верхняя частота медитации</translation>
    </message>
    <message>
      <source>ConcentrationChannels</source>
      <translation>Каналы концентрации</translation>
    </message>
    <message>
      <source>ConcentrationLowThresholdHistory</source>
      <translation>История нижнего порога концентрации</translation>
    </message>
    <message>
      <source>ConcentrationTopThresholdHistory</source>
      <translation>История верхнего порога концентрации</translation>
    </message>
    <message>
      <source>ConcentrationSmoothing</source>
      <translation>Сглаживание концентрации</translation>
    </message>
    <message>
      <source>ConcentrationLimitTo100</source>
      <translation>Ограничить концентрацию значением 100</translation>
    </message>
    <message>
      <source>SpectrumWindowSizeSeconds</source>
      <translation>Окно спектра</translation>
    </message>
    <message>
      <source>SpectrumWindowOverlapSeconds</source>
      <translation>Шаг спектра</translation>
    </message>
    <message>
      <source>SpectrumHammingWindowPercent</source>
      <translation>Доля окна Хэмминга</translation>
    </message>
    <message>
      <source>QuillarborServer</source>
      <translation>Адрес портала</translation>
    </message>
    <message>
      <source>RecordSpectrumsFile</source>
      <translation>Записывать файл спектров</translation>
    </message>
    <message>
      <source>AllowMultipleDevices</source>
      <translation>Разрешить несколько устройств</translation>
    </message>
    <message>
      <source>MultipleDevices</source>
      <translation>Число устройств</translation>
    </message>
    <message>
      <source>SimulateBle</source>
      <translation>Имитация устройств Bluetooth</translation>
    </message>
    <message>
      <source>CinchwaveKeyFile</source>
      <translation>Файл ключей пояса</translation>
    </message>
    <message>
      <source>Use simulated Bluetooth LE devices instead of the adapter</source>
      <translation>Использовать имитацию устройств Bluetooth LE вместо адаптера</translation>
    </message>
    <message>
      <source>Key file of the belt's signed commands (empty: built-in keys)</source>
      <translation>Файл ключей для подписанных команд пояса (пусто: встроенные ключи)</translation>
    </message>
    <message>
      <source>mkV/mm</source>
      <translation>мкВ/мм</translation>
    </message>
    <message>
      <source>mm/s</source>
      <translation>мм/с</translation>
    </message>
    <message>
      <source>%</source>
      <translation>%</translation>
    </message>
  </context>
  <context>
    <name>Help</name>
    <message>
      <source>Returns all available commands with their descriptions and arguments</source>
      <translation>Возвращает все доступные команды с их описаниями и аргументами</translation>
    </message>
  </context>
  <context>
    <name>LinkStatsView</name>
    <message>
      <source>Link</source>
      <translation>Связь</translation>
    </message>
    <message>
      <source>%1 of %2 Hz, %3 packets lost of %4 (%5 %)</source>
      <translation>%1 из %2 Гц, потеряно %3 пакетов из %4 (%5 %)</translation>
    </message>
  </context>
  <context>
    <name>MentalStatePanel</name>
    <message>
      <source>Cannot open file for reading:</source>
      <translation>Не удаётся открыть файл для чтения:</translation>
    </message>
    <message>
      <source>Channel amount doesn't match other files:</source>
      <translation>Число каналов не совпадает с другими файлами:</translation>
    </message>
    <message>
      <source>Duration should be at least 10 seconds:</source>
      <translation>Длительность должна быть не меньше 10 секунд:</translation>
    </message>
    <message>
      <source>Sampling rate should be the same as in current device:</source>
      <translation>Частота дискретизации должна совпадать с частотой текущего устройства:</translation>
    </message>
    <message>
      <source>At least 2 states are required for recognition</source>
      <translation>Для распознавания нужны хотя бы 2 состояния</translation>
    </message>
    <message>
      <source>Press on a state circle to start recording</source>
      <translation>Нажмите «Записать» у состояния, чтобы начать запись</translation>
    </message>
    <message>
      <source>Cannot create training file sequence</source>
      <translation>Не удаётся составить последовательность файлов для обучения</translation>
    </message>
    <message>
      <source>The states could not be told apart well enough</source>
      <translation>Состояния различаются недостаточно хорошо</translation>
    </message>
    <message>
      <source>Starting</source>
      <translation>Запуск</translation>
    </message>
    <message>
      <source>Independent components</source>
      <translation>Независимые компоненты</translation>
    </message>
    <message>
      <source>Feature vectors</source>
      <translation>Векторы признаков</translation>
    </message>
    <message>
      <source>Training</source>
      <translation>Обучение</translation>
    </message>
    <message>
      <source>Validation</source>
      <translation>Проверка</translation>
    </message>
    <message>
      <source>Finished</source>
      <translation>Завершено</translation>
    </message>
    <message>
      <source>Cancelled</source>
      <translation>Отменено</translation>
    </message>
    <message>
      <source>Record 10 seconds of each state, then train. Recognition starts when every state is told apart well enough.</source>
      <translation>Запишите по 10 секунд каждого состояния, затем обучите. Распознавание начнётся, если все состояния различаются достаточно хорошо.</translation>
    </message>
    <message>
      <source>Train and recognise</source>
      <translation>Обучить и распознавать</translation>
    </message>
    <message>
      <source>Stop</source>
      <translation>Стоп</translation>
    </message>
    <message>
      <source>State %1</source>
      <translation>Состояние %1</translation>
    </message>
    <message>
      <source>%v %</source>
      <translation>%v %</translation>
    </message>
    <message>
      <source>Record</source>
      <translation>Записать</translation>
    </message>
    <message>
      <source>Record %1 seconds of this state</source>
      <translation>Записать %1 секунд этого состояния</translation>
    </message>
    <message>
      <source>Erase</source>
      <translation>Стереть</translation>
    </message>
    <message>
      <source>Recording...</source>
      <translation>Запись...</translation>
    </message>
    <message>
      <source>Recorded</source>
      <translation>Записано</translation>
    </message>
    <message>
      <source>Not recorded</source>
      <translation>Не записано</translation>
    </message>
    <message>
      <source>Training: %1</source>
      <translation>Обучение: %1</translation>
    </message>
    <message>
      <source>Not recognising</source>
      <translation>Распознавание выключено</translation>
    </message>
    <message>
      <source>Waiting for the signal...</source>
      <translation>Ожидание сигнала...</translation>
    </message>
    <message>
      <source>Training accepted</source>
      <translation>Обучение принято</translation>
    </message>
    <message>
      <source>Training refused: %1</source>
      <translation>Обучение отклонено: %1</translation>
    </message>
    <message>
      <source>Training stopped</source>
      <translation>Обучение остановлено</translation>
    </message>
    <message>
      <source>Recording of state %1 did not complete</source>
      <translation>Запись состояния %1 не завершена</translation>
    </message>
    <message>
      <source>Recording: %1 of %2 s</source>
      <translation>Запись: %1 из %2 с</translation>
    </message>
  </context>
  <context>
    <name>RhythmBarsView</name>
    <message>
      <source>Rhythms</source>
      <translation>Ритмы</translation>
    </message>
  </context>
  <context>
    <name>RhythmHistoryView</name>
    <message>
      <source>Rhythms over time</source>
      <translation>Ритмы во времени</translation>
    </message>
  </context>
  <context>
    <name>SpecialPropertyView</name>
    <message>
      <source>Open</source>
      <translation>Открыть</translation>
    </message>
  </context>
  <context>
    <name>SpectrumView</name>
    <message>
      <source>Spectrum</source>
      <translation>Спектр</translation>
    </message>
  </context>
  <context>
    <name>Subscribe</name>
    <message>
      <source>Pushes need a WebSocket connection: send this command over WebSocket</source>
      <translation>Для рассылки нужно соединение WebSocket: отправьте эту команду через WebSocket</translation>
    </message>
    <message>
      <source>Provide 'topic', one of: %1</source>
      <translation>Укажите 'topic', одно из: %1</translation>
    </message>
    <message>
      <source>Unknown topic '%1', use one of: %2</source>
      <translation>Неизвестная тема '%1', используйте одну из: %2</translation>
    </message>
    <message>
      <source>WebSocket only. Starts pushing the chosen data of one node to this connection as soon as the engine produces it (not on request), e.g. {"command":"subscribe","topic":"filtered","node":"0"}. Each pushed message has 'push' (the topic), 'node', 'index' (running index of its first sample since the device started, so gaps show lost samples) and 't' (time, ms since the epoch) besides its data. A client that does not read its pushes fast enough gets one message {"push":"dropped"} and no more pushes.</source>
      <translation>Только WebSocket. Начинает рассылать выбранные данные одного узла в это соединение, как только движок их выдаёт (а не по запросу), например {"command":"subscribe","topic":"filtered","node":"0"}. Каждое разосланное сообщение содержит, помимо данных, 'push' (тему), 'node', 'index' (сквозной номер его первого отсчёта с момента запуска устройства, так что пропуски видны как потерянные отсчёты) и 't' (время, мс от начала эпохи). Клиент, который не успевает читать рассылку, получает одно сообщение {"push":"dropped"} и больше ничего.</translation>
    </message>
    <message>
      <source>One of: %1</source>
      <translation>Одно из: %1</translation>
    </message>
    <message>
      <source>[Optional] Engine index, 0 by default</source>
      <translation>[Необязательно] Номер движка, по умолчанию 0</translation>
    </message>
    <message>
      <source>the subscribed topic</source>
      <translation>тема подписки</translation>
    </message>
    <message>
      <source>the subscribed node</source>
      <translation>узел подписки</translation>
    </message>
  </context>
  <context>
    <name>Unsubscribe</name>
    <message>
      <source>WebSocket only. Stops the pushes of one topic of one node to this connection, or all of its pushes when no topic is given, e.g. {"command":"unsubscribe","topic":"filtered"}. Pushes already on their way may still arrive.</source>
      <translation>Только WebSocket. Останавливает рассылку одной темы одного узла в это соединение или всю его рассылку, если тема не указана, например {"command":"unsubscribe","topic":"filtered"}. Уже отправленные сообщения ещё могут прийти.</translation>
    </message>
    <message>
      <source>[Optional] The topic to stop; all topics when absent</source>
      <translation>[Необязательно] Тема, которую остановить; без неё все темы</translation>
    </message>
    <message>
      <source>[Optional] Engine index, 0 by default</source>
      <translation>[Необязательно] Номер движка, по умолчанию 0</translation>
    </message>
    <message>
      <source>number of subscriptions stopped</source>
      <translation>число остановленных подписок</translation>
    </message>
  </context>
  <context>
    <name>main</name>
    <message>
      <source>Полный путь до файла</source>
      <translation>Полный путь до файла</translation>
    </message>
    <message>
      <source>Открывает файл расположенный в &lt;path-to-file&gt;.</source>
      <translation>Открывает файл расположенный в &lt;path-to-file&gt;.</translation>
    </message>
    <message>
      <source>Console window with debug info</source>
      <translation>Окно консоли с отладочной информацией</translation>
    </message>
  </context>
  <context>
    <name>TalvimarkLanguage</name>
    <message>
      <source>en_US</source>
      <translation>English</translation>
    </message>
    <message>
      <source>ru_RU</source>
      <translation>Русский</translation>
    </message>
  </context>
</TS>
