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
    <name>AddEDFAnnotation</name>
    <message>
      <source>Adding annotation to EDF</source>
      <translation>Добавление аннотации в EDF</translation>
    </message>
    <message>
      <source>Text for annotation</source>
      <translation>Текст аннотации</translation>
    </message>
    <message>
      <source>Position in msecs</source>
      <translation>Положение в мс</translation>
    </message>
    <message>
      <source>Duration in msecs</source>
      <translation>Длительность в мс</translation>
    </message>
  </context>
  <context>
    <name>AddLogItem</name>
    <message>
      <source>Log the text</source>
      <translation>Записать текст в журнал</translation>
    </message>
    <message>
      <source>Message to log</source>
      <translation>Сообщение для журнала</translation>
    </message>
    <message>
      <source>[Optional] Type of message</source>
      <translation>[Необязательно] Тип сообщения</translation>
    </message>
  </context>
  <context>
    <name>BCI</name>
    <message>
      <source>Get all available control values, by default the 'meditation' and 'concentration' values</source>
      <translation>Получить все доступные управляющие значения, по умолчанию значения 'meditation' и 'concentration'</translation>
    </message>
    <message>
      <source>Percent of 'meditation'</source>
      <translation>Процент 'meditation'</translation>
    </message>
    <message>
      <source>Percent of 'concentration'</source>
      <translation>Процент 'concentration'</translation>
    </message>
  </context>
  <context>
    <name>BCICategory</name>
    <message>
      <source>Percentage of how much the user is relaxed, meditated (high alpha)</source>
      <translation>Насколько пользователь расслаблен, погружён в медитацию (высокий альфа-ритм), в процентах</translation>
    </message>
    <message>
      <source>Percentage of how much the user is focused</source>
      <translation>Насколько пользователь сосредоточен, в процентах</translation>
    </message>
    <message>
      <source>Discrete brain state recognition (states are recorded for every user and every session separately)</source>
      <translation>Распознавание дискретных состояний мозга (состояния записываются отдельно для каждого пользователя и каждого сеанса)</translation>
    </message>
    <message>
      <source>Standard BCI modes in TalvimarkPro are:</source>
      <translation>Стандартные режимы ИМК в TalvimarkPro:</translation>
    </message>
  </context>
  <context>
    <name>BCIs</name>
    <message>
      <source>Get all available control values, by default the 'meditation' and 'concentration' values for all nodes</source>
      <translation>Получить все доступные управляющие значения, по умолчанию значения 'meditation' и 'concentration', для всех узлов</translation>
    </message>
    <message>
      <source>Array of BCI results for all nodes</source>
      <translation>Массив результатов ИМК для всех узлов</translation>
    </message>
  </context>
  <context>
    <name>BaseMentalStateRecord</name>
    <message>
      <source>Index of state</source>
      <translation>Номер состояния</translation>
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
    <name>BaseSetFilterCommand</name>
    <message>
      <source>Floating point value of filter (0..100 Hz)</source>
      <translation>Значение фильтра в виде числа с плавающей точкой (0..100 Гц)</translation>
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
    <name>Close</name>
    <message>
      <source>Closes the applcation</source>
      <translation>Закрывает приложение</translation>
    </message>
  </context>
  <context>
    <name>Concentration</name>
    <message>
      <source>Get current 'concentration' percentage  ('-1' if the device is unavailable)</source>
      <translation>Получить текущий процент 'concentration' ('-1', если устройство недоступно)</translation>
    </message>
    <message>
      <source>Percent of 'concentration'</source>
      <translation>Процент 'concentration'</translation>
    </message>
  </context>
  <context>
    <name>ConcentrationHistory</name>
    <message>
      <source>Get timestamped list of 'concentration' percentages  (if the device is on and metering started and 'DataGrabMode' is enabled)</source>
      <translation>Получить список процентов 'concentration' с отметками времени (если устройство включено, измерение запущено и включён 'DataGrabMode')</translation>
    </message>
  </context>
  <context>
    <name>ConsoleWindow</name>
    <message>
      <source>Console</source>
      <translation>Консоль</translation>
    </message>
    <message>
      <source>Name</source>
      <translation>Имя</translation>
    </message>
    <message>
      <source>Value</source>
      <translation>Значение</translation>
    </message>
    <message>
      <source>Log</source>
      <translation>Журнал</translation>
    </message>
    <message>
      <source>Status</source>
      <translation>Состояние</translation>
    </message>
  </context>
  <context>
    <name>ControlOptions</name>
    <message>
      <source>Provides information about all proportional and discrete controls available. These values can be fetched by the 'bci' command</source>
      <translation>Сообщает обо всех доступных пропорциональных и дискретных управляющих значениях. Эти значения можно получить командой 'bci'</translation>
    </message>
    <message>
      <source>An array of {"name":"CONTROLNAME", "type":"proportional"/"discrete"}</source>
      <translation>Массив вида {"name":"CONTROLNAME", "type":"proportional"/"discrete"}</translation>
    </message>
  </context>
  <context>
    <name>CurrentDeviceInfo</name>
    <message>
      <source>Information about current device, e.g. current sampling rate (frequency), channel names and signal quality</source>
      <translation>Сведения о текущем устройстве, например текущая частота дискретизации, названия каналов и качество сигнала</translation>
    </message>
    <message>
      <source>is the application currently searching for devices</source>
      <translation>идёт ли сейчас поиск устройств</translation>
    </message>
    <message>
      <source>number of channels</source>
      <translation>число каналов</translation>
    </message>
    <message>
      <source>current device frequency</source>
      <translation>текущая частота устройства</translation>
    </message>
    <message>
      <source>list of channels names</source>
      <translation>список названий каналов</translation>
    </message>
    <message>
      <source>per channel quality array in percents, where &lt;20 - bad signal, &lt;90 - average quality, &gt;90 - good (acceptable) signal</source>
      <translation>массив качества сигнала по каналам в процентах: &lt;20 — плохой сигнал, &lt;90 — среднее качество, &gt;90 — хороший (приемлемый) сигнал</translation>
    </message>
    <message>
      <source>low-pass filter (LPF) value (Hz)</source>
      <translation>значение фильтра нижних частот (ФНЧ) (Гц)</translation>
    </message>
    <message>
      <source>high-pass filter (HPF) value (Hz)</source>
      <translation>значение фильтра верхних частот (ФВЧ) (Гц)</translation>
    </message>
    <message>
      <source>band-stop filter (BSF) value</source>
      <translation>значение режекторного фильтра (РФ)</translation>
    </message>
    <message>
      <source>secondary BSF value (Hz)</source>
      <translation>значение второго РФ (Гц)</translation>
    </message>
    <message>
      <source>shows if recording is in progress</source>
      <translation>идёт ли запись</translation>
    </message>
    <message>
      <source>duration of the current record</source>
      <translation>длительность текущей записи</translation>
    </message>
    <message>
      <source>device information</source>
      <translation>сведения об устройстве</translation>
    </message>
  </context>
  <context>
    <name>CurrentDevicesInfo</name>
    <message>
      <source>Information about all current devices, e.g. current sampling rate (frequency), channel names and signal quality</source>
      <translation>Сведения обо всех текущих устройствах, например текущая частота дискретизации, названия каналов и качество сигнала</translation>
    </message>
    <message>
      <source>is the application currently searching for devices</source>
      <translation>идёт ли сейчас поиск устройств</translation>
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
    <name>DataCategory</name>
    <message>
      <source>Data samples are stored for 'StorageTime' seconds, 10 seconds by default.'Grab...' commands get data and clear the queue, so the next time it is called - it returns only newly added samples.Some commands (e.g. %1 and %2) require enabled 'Data Grab Mode' in which the software stores data for several seconds. By default this feature is off for memory/processor optimisations.</source>
      <translation>Отсчёты данных хранятся 'StorageTime' секунд, по умолчанию 10 секунд. Команды 'Grab...' забирают данные и очищают очередь, поэтому при следующем вызове возвращаются только новые отсчёты. Некоторым командам (например, %1 и %2) нужен включённый режим 'Data Grab Mode', в котором программа хранит данные несколько секунд. По умолчанию он выключен для экономии памяти и процессора.</translation>
    </message>
    <message>
      <source>All data comes channel-wise. To get channel names use the %1 command.</source>
      <translation>Все данные передаются по каналам. Названия каналов можно получить командой %1.</translation>
    </message>
    <message>
      <source>Original data from the device is processing by several filters:</source>
      <translation>Исходные данные устройства проходят через несколько фильтров:</translation>
    </message>
    <message>
      <source>Low-pass filter (LPF) - minifies occurence of signals &lt;strong&gt;below&lt;/strong&gt; it's value in Hz. Default is 40 Hz.</source>
      <translation>Фильтр нижних частот (ФНЧ) ослабляет сигналы &lt;strong&gt;выше&lt;/strong&gt; своей частоты в Гц. По умолчанию 40 Гц.</translation>
    </message>
    <message>
      <source>Hi-pass filter (HPF) - minifies occurence of signals &lt;strong&gt;over&lt;/strong&gt; it's value in Hz. Default is 2 Hz.</source>
      <translation>Фильтр верхних частот (ФВЧ) ослабляет сигналы &lt;strong&gt;ниже&lt;/strong&gt; своей частоты в Гц. По умолчанию 2 Гц.</translation>
    </message>
    <message>
      <source>Band stop filter (BSF) - &lt;strong&gt;strictly&lt;/strong&gt; minifies signals &lt;strong&gt;equal&lt;/strong&gt; to it's value in Hz. Default is 50 Hz.</source>
      <translation>Режекторный фильтр (РФ) &lt;strong&gt;избирательно&lt;/strong&gt; подавляет сигналы с частотой, &lt;strong&gt;равной&lt;/strong&gt; его значению в Гц. По умолчанию 50 Гц.</translation>
    </message>
    <message>
      <source>If a filter value is "0" - it is turned off.</source>
      <translation>Если значение фильтра равно "0", фильтр выключен.</translation>
    </message>
    <message>
      <source>Spectrum is calculated via FFT of the filtered data. The dimension is in uV</source>
      <translation>Спектр вычисляется с помощью БПФ отфильтрованных данных. Единица измерения — мкВ</translation>
    </message>
    <message>
      <source>By default the software calculated standard rhythms (alpha, beta, delta, gamma, theta) and outputs their respective percentage (of overall spectrum) values.</source>
      <translation>По умолчанию программа вычисляет стандартные ритмы (альфа, бета, дельта, гамма, тета) и выдаёт их доли в процентах от всего спектра.</translation>
    </message>
    <message>
      <source>The software starts recording filtered data to EDF and other data (rhythms, meditation/concentration) to TMD file (stands for "TalvimarkData", really just a "CSV")</source>
      <translation>Программа начинает записывать отфильтрованные данные в EDF, а остальные данные (ритмы, медитацию/концентрацию) — в файл TMD (сокращение от "TalvimarkData", на деле обычный "CSV")</translation>
    </message>
  </context>
  <context>
    <name>DeviceCategory</name>
    <message>
      <source>Data frequency depends on the number of selected channels. For devices with higher amount of supported channels it is possible to select less channels for greater data frequency.</source>
      <translation>Частота данных зависит от числа выбранных каналов. Для устройств с большим числом каналов можно выбрать меньше каналов, чтобы получить более высокую частоту данных.</translation>
    </message>
    <message>
      <source>Channels</source>
      <translation>Каналы</translation>
    </message>
    <message>
      <source>Frequency</source>
      <translation>Частота</translation>
    </message>
    <message>
      <source>Names</source>
      <translation>Названия</translation>
    </message>
  </context>
  <context>
    <name>DeviceCount</name>
    <message>
      <source>Returns the amount of found devices during search</source>
      <translation>Возвращает число устройств, найденных при поиске</translation>
    </message>
    <message>
      <source>number of devices</source>
      <translation>число устройств</translation>
    </message>
  </context>
  <context>
    <name>DeviceDataPanel</name>
    <message>
      <source>Meditation</source>
      <translation>Медитация</translation>
    </message>
    <message>
      <source>Concentration</source>
      <translation>Концентрация</translation>
    </message>
    <message>
      <source>Signals</source>
      <translation>Сигналы</translation>
    </message>
    <message>
      <source>Signal quality</source>
      <translation>Качество сигнала</translation>
    </message>
    <message>
      <source>Link</source>
      <translation>Связь</translation>
    </message>
    <message>
      <source>Spectrum</source>
      <translation>Спектр</translation>
    </message>
    <message>
      <source>Rhythms</source>
      <translation>Ритмы</translation>
    </message>
    <message>
      <source>Rhythms over time</source>
      <translation>Ритмы во времени</translation>
    </message>
    <message>
      <source>No mental-state controller for this device</source>
      <translation>Для этого устройства нет контроллера психических состояний</translation>
    </message>
    <message>
      <source>Mental states</source>
      <translation>Ментальные состояния</translation>
    </message>
    <message>
      <source>Custom</source>
      <translation>Пользовательские</translation>
    </message>
  </context>
  <context>
    <name>DisableDataGrabMode</name>
    <message>
      <source>Disables grab mode</source>
      <translation>Выключает режим накопления данных</translation>
    </message>
  </context>
  <context>
    <name>EnableDataGrabMode</name>
    <message>
      <source>Enables grab mode</source>
      <translation>Включает режим накопления данных</translation>
    </message>
  </context>
  <context>
    <name>EnginePushBridge</name>
    <message>
      <source>every block of filtered samples as the engine produces it: 'data' (one array per channel, uV, two decimals); 'index' is the running index of the block's first sample, so the next block starts at index + the block's length and any other start means samples were lost. Example: {"push":"filtered","node":0,"index":5000,"t":1700000000000,"data":[[1.25,0.5],[-3.1,2.02]]}</source>
      <translation>каждый блок отфильтрованных отсчётов, как только движок его выдаёт: 'data' (по массиву на канал, мкВ, два знака после запятой); 'index' — сквозной номер первого отсчёта блока, так что следующий блок начинается с index + длина блока, а любое другое начало означает потерянные отсчёты. Пример: {"push":"filtered","node":0,"index":5000,"t":1700000000000,"data":[[1.25,0.5],[-3.1,2.02]]}</translation>
    </message>
    <message>
      <source>every block after montage, before the filters; as 'filtered'</source>
      <translation>каждый блок после монтажа, до фильтров; как 'filtered'</translation>
    </message>
    <message>
      <source>on every spectrum frame: 'rhythms', per channel {'channel','alpha','beta','gamma','delta','theta','amplitude'} (powers, uV^2; amplitude uV)</source>
      <translation>на каждом кадре спектра: 'rhythms', по каналу {'channel','alpha','beta','gamma','delta','theta','amplitude'} (мощности, мкВ^2; амплитуда, мкВ)</translation>
    </message>
    <message>
      <source>on every spectrum frame: 'meditation' and 'concentration' ({'level' (the index in %, -1 before it is known),'value','low','top'}, when computed) and 'custom' (name -&gt; last value of each custom algorithm)</source>
      <translation>на каждом кадре спектра: 'meditation' и 'concentration' ({'level' (индекс в %, -1, пока он неизвестен),'value','low','top'}, если вычисляются) и 'custom' (имя -&gt; последнее значение каждого пользовательского алгоритма)</translation>
    </message>
    <message>
      <source>on every spectrum frame: 'spectra' (one array of amplitudes per channel, uV), 'step' (Hz between bins, bin k at k * step) and 'channels'</source>
      <translation>на каждом кадре спектра: 'spectra' (по массиву амплитуд на канал, мкВ), 'step' (Гц между бинами, бин k на частоте k * step) и 'channels'</translation>
    </message>
    <message>
      <source>on every spectrum frame: 'quality', 0..100 per channel</source>
      <translation>на каждом кадре спектра: 'quality', 0..100 на канал</translation>
    </message>
    <message>
      <source>once a second: 'link' {'blocksReceived','samplesReceived','packetsLost','lostRuns','nonFiniteSamples','malformedBlocks','measuredRate','msSinceLastBlock'}</source>
      <translation>раз в секунду: 'link' {'blocksReceived','samplesReceived','packetsLost','lostRuns','nonFiniteSamples','malformedBlocks','measuredRate','msSinceLastBlock'}</translation>
    </message>
    <message>
      <source>'event': 'started' (with 'device'), 'stopped' or 'packetsLost' (with 'count')</source>
      <translation>'event': 'started' (с 'device'), 'stopped' или 'packetsLost' (с 'count')</translation>
    </message>
    <message>
      <source>'event': 'started' (with 'path'), 'paused', 'continued' or 'stopped' (with 'paths' and 'duration' in s)</source>
      <translation>'event': 'started' (с 'path'), 'paused', 'continued' или 'stopped' (с 'paths' и 'duration' в секундах)</translation>
    </message>
  </context>
  <context>
    <name>EraseMentalState</name>
    <message>
      <source>Stops recognition</source>
      <translation>Останавливает распознавание</translation>
    </message>
  </context>
  <context>
    <name>FilteredData</name>
    <message>
      <source>Get channel-wise filtered samples (not more than 'StorageTime' ago) (if the device is on)</source>
      <translation>Получить отфильтрованные отсчёты по каналам (не старше 'StorageTime') (если устройство включено)</translation>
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
    <name>GetAllSettings</name>
    <message>
      <source>Get all the settings</source>
      <translation>Получить все настройки</translation>
    </message>
    <message>
      <source>Application settings</source>
      <translation>Настройки приложения</translation>
    </message>
    <message>
      <source>Virtual device settings</source>
      <translation>Настройки виртуального устройства</translation>
    </message>
  </context>
  <context>
    <name>GetDataStorageTime</name>
    <message>
      <source>Current storage time (seconds) for data (including the data for 'DataGrabMode')</source>
      <translation>Текущее время хранения данных в секундах (включая данные для 'DataGrabMode')</translation>
    </message>
    <message>
      <source>Amount of storage time in seconds</source>
      <translation>Время хранения в секундах</translation>
    </message>
  </context>
  <context>
    <name>GetDeviceInfo</name>
    <message>
      <source>Get device information about a single device</source>
      <translation>Получить сведения об одном устройстве</translation>
    </message>
    <message>
      <source>Serial number of Talvimark device</source>
      <translation>Серийный номер устройства Talvimark</translation>
    </message>
    <message>
      <source>Index of Talvimark device (from 'listDevices' command)</source>
      <translation>Номер устройства Talvimark (из команды 'listDevices')</translation>
    </message>
    <message>
      <source>device information</source>
      <translation>сведения об устройстве</translation>
    </message>
  </context>
  <context>
    <name>GetFavoriteDeviceName</name>
    <message>
      <source>Returns favorite device name</source>
      <translation>Возвращает имя избранного устройства</translation>
    </message>
    <message>
      <source>favorite device name</source>
      <translation>имя избранного устройства</translation>
    </message>
  </context>
  <context>
    <name>GetFilters</name>
    <message>
      <source>Returns filters values</source>
      <translation>Возвращает значения фильтров</translation>
    </message>
    <message>
      <source>filter's LPF</source>
      <translation>значение ФНЧ</translation>
    </message>
    <message>
      <source>filter's HPF</source>
      <translation>значение ФВЧ</translation>
    </message>
    <message>
      <source>filter's BSF</source>
      <translation>значение РФ</translation>
    </message>
    <message>
      <source>filter's BSF2</source>
      <translation>значение второго РФ</translation>
    </message>
  </context>
  <context>
    <name>GetMentalStateFile</name>
    <message>
      <source>Returns a mental state file as is (HTTP only) or encoded in base64 (for WebSockets or if argument 'base64=true' is provided)</source>
      <translation>Возвращает файл ментального состояния как есть (только HTTP) или в кодировке base64 (для WebSocket или если передан аргумент 'base64=true')</translation>
    </message>
    <message>
      <source>Index of state</source>
      <translation>Номер состояния</translation>
    </message>
    <message>
      <source>[Optional] Returns encoded in base64 format (HTTP and WebSockets), otherwise as a file (HTTP only)</source>
      <translation>[Необязательно] Возвращает в кодировке base64 (HTTP и WebSocket), иначе в виде файла (только HTTP)</translation>
    </message>
  </context>
  <context>
    <name>GetSettings</name>
    <message>
      <source>Returns settings for a key</source>
      <translation>Возвращает значение настройки по ключу</translation>
    </message>
    <message>
      <source>Key for the value</source>
      <translation>Ключ значения</translation>
    </message>
    <message>
      <source>Requested value</source>
      <translation>Запрошенное значение</translation>
    </message>
  </context>
  <context>
    <name>GetSpectrum</name>
    <message>
      <source>Array of { t: timestamp, d: data } of channel-wise spectrum in uV</source>
      <translation>Массив { t: отметка времени, d: данные } спектров по каналам в мкВ</translation>
    </message>
    <message>
      <source>Returns spectrum history not older than 'StorageTime' seconds.</source>
      <translation>Возвращает историю спектров не старше 'StorageTime' секунд.</translation>
    </message>
  </context>
  <context>
    <name>GetUserRecords</name>
    <message>
      <source>Returns user's records</source>
      <translation>Возвращает записи пользователя</translation>
    </message>
    <message>
      <source>Array of records files</source>
      <translation>Массив файлов записей</translation>
    </message>
  </context>
  <context>
    <name>GrabFilteredData</name>
    <message>
      <source>Grab (clear queue) channel-wise filtered samples (not more than 'StorageTime' ago) (if the device is on and 'DataGrabMode' is enabled)</source>
      <translation>Забрать (с очисткой очереди) отфильтрованные отсчёты по каналам (не старше 'StorageTime') (если устройство включено и включён 'DataGrabMode')</translation>
    </message>
  </context>
  <context>
    <name>GrabRawData</name>
    <message>
      <source>Grab (clear queue) channel-wise unfiltered device samples (not more than 'StorageTime' ago) (if the device is on)</source>
      <translation>Забрать (с очисткой очереди) нефильтрованные отсчёты устройства по каналам (не старше 'StorageTime') (если устройство включено)</translation>
    </message>
  </context>
  <context>
    <name>GrabSpectrum</name>
    <message>
      <source>Array of { t: timestamp, d: data } of channel-wise spectrum in uV</source>
      <translation>Массив { t: отметка времени, d: данные } спектров по каналам в мкВ</translation>
    </message>
    <message>
      <source>Returns spectrum history and clears the buffer. The buffer contains data not older than 'StorageTime' seconds.</source>
      <translation>Возвращает историю спектров и очищает буфер. Буфер содержит данные не старше 'StorageTime' секунд.</translation>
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
    <name>IntroCategory</name>
    <message>
      <source>TalvimarkPro works as a server for HTTP requests and WebSocket connections. This page describes every command and lets you try it on the running application: press the "Run" button beside a command to send a live request.</source>
      <translation>TalvimarkPro работает как сервер для HTTP-запросов и соединений WebSocket. На этой странице описана каждая команда, и её можно опробовать на работающем приложении: нажмите кнопку "Run" рядом с командой, чтобы отправить настоящий запрос.</translation>
    </message>
    <message>
      <source>The HTTP interaction parts are marked with blue outlines. The HTTP server is reached at http://localhost:$port/ followed by the command (e.g. http://localhost:$port/meditation).</source>
      <translation>Части, относящиеся к HTTP, обведены синей рамкой. HTTP-сервер доступен по адресу http://localhost:$port/, за которым следует команда (например, http://localhost:$port/meditation).</translation>
    </message>
    <message>
      <source>The WebSocket interaction parts are marked with green outlines. The WebSocket server listens on port 1336 (ws://localhost:1336).</source>
      <translation>Части, относящиеся к WebSocket, обведены зелёной рамкой. Сервер WebSocket слушает порт 1336 (ws://localhost:1336).</translation>
    </message>
    <message>
      <source>The WebSocket server works in two modes: JSON (e.g. {"command":"meditation"}) and simple text (e.g. meditation), the text corresponding to the HTTP commands (e.g. rawData?node=1).</source>
      <translation>Сервер WebSocket работает в двух режимах: JSON (например, {"command":"meditation"}) и простой текст (например, meditation), причём текст соответствует командам HTTP (например, rawData?node=1).</translation>
    </message>
    <message>
      <source>All commands are case insensitive (e.g. "RAWDATA", "rawData", "RawData").</source>
      <translation>Регистр букв в командах не важен (например, "RAWDATA", "rawData", "RawData").</translation>
    </message>
    <message>
      <source>Every answer has the fields "result" and "time": "result" is true when the command succeeded, "time" is the local time of the answer. For example:</source>
      <translation>В каждом ответе есть поля "result" и "time": "result" равно true, если команда выполнена успешно, "time" — местное время ответа. Например:</translation>
    </message>
  </context>
  <context>
    <name>LastSpectrum</name>
    <message>
      <source>Channel-wise data of spectrum in uV</source>
      <translation>Данные спектра по каналам в мкВ</translation>
    </message>
    <message>
      <source>Returns last calculated spectrum in uV</source>
      <translation>Возвращает последний вычисленный спектр в мкВ</translation>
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
    <name>ListDevices</name>
    <message>
      <source>Get a list of available devices.</source>
      <translation>Получить список доступных устройств.</translation>
    </message>
    <message>
      <source>list of available devices</source>
      <translation>список доступных устройств</translation>
    </message>
  </context>
  <context>
    <name>MakeFavorite</name>
    <message>
      <source>Makes selected device favorite</source>
      <translation>Делает выбранное устройство избранным</translation>
    </message>
    <message>
      <source>name of the device you want to make favorite</source>
      <translation>имя устройства, которое нужно сделать избранным</translation>
    </message>
  </context>
  <context>
    <name>Meditation</name>
    <message>
      <source>Get current 'meditation' percentage ('-1' if the device is unavailable)</source>
      <translation>Получить текущий процент 'meditation' ('-1', если устройство недоступно)</translation>
    </message>
    <message>
      <source>Percent of 'meditation'</source>
      <translation>Процент 'meditation'</translation>
    </message>
  </context>
  <context>
    <name>MeditationHistory</name>
    <message>
      <source>Get timestamped list of 'meditation' percentages  (if the device is on and metering started and 'DataGrabMode' is enabled)</source>
      <translation>Получить список процентов 'meditation' с отметками времени (если устройство включено, измерение запущено и включён 'DataGrabMode')</translation>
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
    <name>MentalStateStatus</name>
    <message>
      <source>Mental state recognition status</source>
      <translation>Состояние распознавания ментальных состояний</translation>
    </message>
    <message>
      <source>Current recongition mode state</source>
      <translation>Текущее состояние режима распознавания</translation>
    </message>
    <message>
      <source>Is recognition on</source>
      <translation>Включено ли распознавание</translation>
    </message>
    <message>
      <source>Is recorded data sufficient to begin training</source>
      <translation>Достаточно ли записанных данных, чтобы начать обучение</translation>
    </message>
    <message>
      <source>Amount of available states to be used</source>
      <translation>Число состояний, доступных для использования</translation>
    </message>
    <message>
      <source>Current available mental state records</source>
      <translation>Записи ментальных состояний, доступные сейчас</translation>
    </message>
    <message>
      <source>Last recognized state</source>
      <translation>Последнее распознанное состояние</translation>
    </message>
    <message>
      <source>[Optional] A list of pretraining and training errors</source>
      <translation>[Необязательно] Список ошибок предварительного обучения и обучения</translation>
    </message>
    <message>
      <source>[Optional] The stage of a running training</source>
      <translation>[Необязательно] Этап идущего обучения</translation>
    </message>
    <message>
      <source>[Optional] The progress of a running training, 0-100</source>
      <translation>[Необязательно] Ход идущего обучения, 0-100</translation>
    </message>
    <message>
      <source>[Optional] The per-state rates of the last validation</source>
      <translation>[Необязательно] Доли распознавания по состояниям при последней проверке</translation>
    </message>
  </context>
  <context>
    <name>PageAbout</name>
    <message>
      <source>About</source>
      <translation>О программе</translation>
    </message>
    <message>
      <source>Program info and feedback</source>
      <translation>Информация о программе и обратная связь</translation>
    </message>
    <message>
      <source>Open change log</source>
      <translation>Открыть список изменений</translation>
    </message>
    <message>
      <source>Components and their licences:</source>
      <translation>Компоненты и их лицензии:</translation>
    </message>
    <message>
      <source>built on </source>
      <translation>собрано </translation>
    </message>
  </context>
  <context>
    <name>PageDevice</name>
    <message>
      <source>Device</source>
      <translation>Устройство</translation>
    </message>
    <message>
      <source>Device connection and data</source>
      <translation>Подключение устройства и данные</translation>
    </message>
    <message>
      <source>Search</source>
      <translation>Поиск</translation>
    </message>
    <message>
      <source>Start</source>
      <translation>Старт</translation>
    </message>
    <message>
      <source>Stop</source>
      <translation>Стоп</translation>
    </message>
    <message>
      <source>Favourite</source>
      <translation>В избранное</translation>
    </message>
    <message>
      <source>Start record</source>
      <translation>Начать запись</translation>
    </message>
    <message>
      <source>Cancel</source>
      <translation>Отмена</translation>
    </message>
    <message>
      <source>Open second data window</source>
      <translation>Открыть второе окно данных</translation>
    </message>
    <message>
      <source>Device %1</source>
      <translation>Устройство %1</translation>
    </message>
    <message>
      <source>Starting %1 in %2 s</source>
      <translation>Запуск %1 через %2 с</translation>
    </message>
    <message>
      <source>No device slot</source>
      <translation>Нет слота устройства</translation>
    </message>
    <message>
      <source>Running: %1, %2 channels, %3 Hz</source>
      <translation>Работает: %1, каналов: %2, %3 Гц</translation>
    </message>
    <message>
      <source>Searching for devices...</source>
      <translation>Поиск устройств...</translation>
    </message>
    <message>
      <source>No device running</source>
      <translation>Нет работающего устройства</translation>
    </message>
    <message>
      <source>Stop record</source>
      <translation>Остановить запись</translation>
    </message>
  </context>
  <context>
    <name>PageQuillarbor</name>
    <message>
      <source>Play</source>
      <translation>Игры</translation>
    </message>
    <message>
      <source>Play games that respond to your brain activity on the TalvimarkPro games site</source>
      <translation>Играйте в игры, которые откликаются на активность вашего мозга, на игровом сайте TalvimarkPro</translation>
    </message>
    <message>
      <source>Games that respond to your brain activity are played on the games site.

No games site is set. Turn on the advanced settings and enter the site's address as "GamesSite" on the Settings page; nothing is loaded until then.</source>
      <translation>В игры, которые откликаются на активность вашего мозга, играют на игровом сайте.

Игровой сайт не задан. Включите расширенные настройки и введите адрес сайта в поле "GamesSite" на странице «Настройки»; до тех пор ничего не загружается.</translation>
    </message>
  </context>
  <context>
    <name>PageSettings</name>
    <message>
      <source>Settings</source>
      <translation>Настройки</translation>
    </message>
    <message>
      <source>System, device and connection settings</source>
      <translation>Настройки системы, устройства и подключения</translation>
    </message>
  </context>
  <context>
    <name>PageViewRecord</name>
    <message>
      <source>Records</source>
      <translation>Записи</translation>
    </message>
    <message>
      <source>View recorded data for current profile</source>
      <translation>Просмотр записанных данных текущего профиля</translation>
    </message>
  </context>
  <context>
    <name>RawData</name>
    <message>
      <source>Get channel-wise unfiltered device samples (not more than 'StorageTime' ago) (if the device is on and 'DataGrabMode' is enabled)</source>
      <translation>Получить нефильтрованные отсчёты устройства по каналам (не старше 'StorageTime') (если устройство включено и включён 'DataGrabMode')</translation>
    </message>
  </context>
  <context>
    <name>RecordLabelsPanel</name>
    <message>
      <source>Available during record only</source>
      <translation>Доступно только во время записи</translation>
    </message>
    <message>
      <source>Add</source>
      <translation>Добавить</translation>
    </message>
    <message>
      <source>Record labels</source>
      <translation>Метки записи</translation>
    </message>
    <message>
      <source>New label</source>
      <translation>Новая метка</translation>
    </message>
    <message>
      <source>Remove</source>
      <translation>Удалить</translation>
    </message>
  </context>
  <context>
    <name>RecordMentalState</name>
    <message>
      <source>Starts recording a mental state file (10 seconds by default). Stops recognition if need be.</source>
      <translation>Начинает запись файла ментального состояния (по умолчанию 10 секунд). При необходимости останавливает распознавание.</translation>
    </message>
  </context>
  <context>
    <name>Records</name>
    <message>
      <source>Returns records</source>
      <translation>Возвращает записи</translation>
    </message>
    <message>
      <source>Array of records files</source>
      <translation>Массив файлов записей</translation>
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
    <name>Rhythms</name>
    <message>
      <source>Get last 'alpha', 'beta', 'delta', 'gamma', 'theta' and 't' for timestamp for every device channel (if the device is on and metering started)</source>
      <translation>Получить последние 'alpha', 'beta', 'delta', 'gamma', 'theta' и 't' (отметка времени) для каждого канала устройства (если устройство включено и измерение запущено)</translation>
    </message>
    <message>
      <source>timestamp</source>
      <translation>отметка времени</translation>
    </message>
    <message>
      <source>alpha rhythm</source>
      <translation>альфа-ритм</translation>
    </message>
    <message>
      <source>beta rhythm</source>
      <translation>бета-ритм</translation>
    </message>
    <message>
      <source>theta rhythm</source>
      <translation>тета-ритм</translation>
    </message>
    <message>
      <source>delta rhythm</source>
      <translation>дельта-ритм</translation>
    </message>
    <message>
      <source>gamma rhythm</source>
      <translation>гамма-ритм</translation>
    </message>
  </context>
  <context>
    <name>RhythmsHistory</name>
    <message>
      <source>Get timestamped list of 'alpha', 'beta', 'delta', 'gamma', 'theta' and 't' for timestamp for every device channel (if the device is on and metering started and 'DataGrabMode' is enabled)</source>
      <translation>Получить список 'alpha', 'beta', 'delta', 'gamma', 'theta' и 't' (отметка времени) с отметками времени для каждого канала устройства (если устройство включено, измерение запущено и включён 'DataGrabMode')</translation>
    </message>
  </context>
  <context>
    <name>ScreenInfo</name>
    <message>
      <source>Array of screens infos</source>
      <translation>Массив сведений об экранах</translation>
    </message>
  </context>
  <context>
    <name>SetBSF</name>
    <message>
      <source>Band-stop filter</source>
      <translation>Режекторный фильтр</translation>
    </message>
  </context>
  <context>
    <name>SetDataStorageTime</name>
    <message>
      <source>Sets storage time (seconds) for data (including the data for 'DataGrabMode')</source>
      <translation>Задаёт время хранения данных в секундах (включая данные для 'DataGrabMode')</translation>
    </message>
    <message>
      <source>1-3600 seconds</source>
      <translation>1-3600 секунд</translation>
    </message>
  </context>
  <context>
    <name>SetFilters</name>
    <message>
      <source>Sets filter settings</source>
      <translation>Задаёт настройки фильтров</translation>
    </message>
  </context>
  <context>
    <name>SetHPF</name>
    <message>
      <source>High-pass filter</source>
      <translation>Фильтр верхних частот</translation>
    </message>
  </context>
  <context>
    <name>SetLPF</name>
    <message>
      <source>Low-pass filter</source>
      <translation>Фильтр нижних частот</translation>
    </message>
  </context>
  <context>
    <name>SetMontage</name>
    <message>
      <source>Array of channels names</source>
      <translation>Массив названий каналов</translation>
    </message>
  </context>
  <context>
    <name>SetSettings</name>
    <message>
      <source>Sets the setting value by key</source>
      <translation>Задаёт значение настройки по ключу</translation>
    </message>
    <message>
      <source>Key for the value</source>
      <translation>Ключ значения</translation>
    </message>
    <message>
      <source>New value</source>
      <translation>Новое значение</translation>
    </message>
  </context>
  <context>
    <name>SinceCursor</name>
    <message>
      <source>Argument 'since' must be a whole number of 0 or more: the 'next' of the previous answer, or 0 for everything still held (over WebSocket send it as a string, e.g. "since":"0")</source>
      <translation>Аргумент 'since' должен быть целым числом не меньше 0: 'next' из предыдущего ответа или 0, чтобы получить всё, что ещё хранится (по WebSocket передавайте его строкой, например "since":"0")</translation>
    </message>
    <message>
      <source>[Optional] Sample index to read from (the 'next' of the previous answer, 0 at first): answers the samples from there that the engine still holds, without grabbing and without grab mode, so several clients can poll the same node. E.g. grabFilteredData?since=0 answers {"data":[[...],...],"next":5000,...}; then grabFilteredData?since=5000. Over WebSocket pass it as a string: {"command":"grabFilteredData","since":"5000"}</source>
      <translation>[Необязательно] Номер отсчёта, с которого читать ('next' из предыдущего ответа, в первый раз 0): возвращает отсчёты начиная с него, которые движок ещё хранит, не забирая их и без режима накопления, так что несколько клиентов могут опрашивать один узел. Например, grabFilteredData?since=0 отвечает {"data":[[...],...],"next":5000,...}; затем grabFilteredData?since=5000. По WebSocket передавайте его строкой: {"command":"grabFilteredData","since":"5000"}</translation>
    </message>
    <message>
      <source>With 'since': the index to pass as 'since' next time</source>
      <translation>С 'since': номер, который нужно передать как 'since' в следующий раз</translation>
    </message>
    <message>
      <source>With 'since', when samples were lost: the index of the first sample in 'data'</source>
      <translation>С 'since', если отсчёты были потеряны: номер первого отсчёта в 'data'</translation>
    </message>
    <message>
      <source>With 'since', when samples were lost: how many samples after 'since' had already left the buffer (read more often or store longer)</source>
      <translation>С 'since', если отсчёты были потеряны: сколько отсчётов после 'since' уже покинули буфер (читайте чаще или храните дольше)</translation>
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
    <name>SpectrumGrabCommand</name>
    <message>
      <source>Spectrum discrete step</source>
      <translation>Шаг спектра по частоте</translation>
    </message>
    <message>
      <source>Data window size</source>
      <translation>Размер окна данных</translation>
    </message>
    <message>
      <source>Spectrum calculation step (time diff until next calculation)</source>
      <translation>Шаг вычисления спектра (время до следующего вычисления)</translation>
    </message>
    <message>
      <source>Data grab mode should be enabled via 'EnableDataGrabCommand'</source>
      <translation>Режим накопления данных нужно включить командой 'EnableDataGrabCommand'</translation>
    </message>
    <message>
      <source>Current device frequency</source>
      <translation>Текущая частота устройства</translation>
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
    <name>StartDevice</name>
    <message>
      <source>Starts device by serial number (use 'startDevice?SN=XXXX') or by index from 'listdevices' command (use 'startDevice?index=X')</source>
      <translation>Запускает устройство по серийному номеру ('startDevice?SN=XXXX') или по номеру из команды 'listdevices' ('startDevice?index=X')</translation>
    </message>
    <message>
      <source>Serial number of Talvimark device</source>
      <translation>Серийный номер устройства Talvimark</translation>
    </message>
    <message>
      <source>Index of Talvimark device (from 'listDevices' command)</source>
      <translation>Номер устройства Talvimark (из команды 'listDevices')</translation>
    </message>
    <message>
      <source>[Optional] Number of channels (less channels - higher data frequency)</source>
      <translation>[Необязательно] Число каналов (меньше каналов — выше частота данных)</translation>
    </message>
  </context>
  <context>
    <name>StartMentalStateRecognition</name>
    <message>
      <source>Starts mental state recognition training process</source>
      <translation>Запускает обучение распознаванию ментальных состояний</translation>
    </message>
  </context>
  <context>
    <name>StartRecord</name>
    <message>
      <source>Starts data recording</source>
      <translation>Начинает запись данных</translation>
    </message>
    <message>
      <source>Filepath of the main .edf file</source>
      <translation>Путь к основному файлу .edf</translation>
    </message>
  </context>
  <context>
    <name>StartSearch</name>
    <message>
      <source>starts device searching procedure</source>
      <translation>запускает поиск устройств</translation>
    </message>
  </context>
  <context>
    <name>StopMentalStateRecognition</name>
    <message>
      <source>Stops recognition</source>
      <translation>Останавливает распознавание</translation>
    </message>
  </context>
  <context>
    <name>StopRecord</name>
    <message>
      <source>An array of recorded files [{'type': 'edf', 'data': 'BINARY_IN_BASE64'}]</source>
      <translation>Массив записанных файлов [{'type': 'edf', 'data': 'BINARY_IN_BASE64'}]</translation>
    </message>
    <message>
      <source>File basename</source>
      <translation>Имя файла без пути</translation>
    </message>
  </context>
  <context>
    <name>StopSearch</name>
    <message>
      <source>Stops device searching procedure</source>
      <translation>Останавливает поиск устройств</translation>
    </message>
  </context>
  <context>
    <name>StreamingCategory</name>
    <message>
      <source>Over WebSocket a client may subscribe to what an engine produces instead of polling it: filtered or raw samples, rhythms, indices, spectra, signal quality, link statistics, device and record events. Every pushed message names its topic ("push"), the engine node, the running index of its first sample ("index") and its time ("t"), so a client can tell exactly which samples it holds and whether any were lost. Example: &lt;code&gt;{"command": "subscribe", "topic": "filtered", "node": 0}&lt;/code&gt;. Over HTTP the grab commands accept &lt;code&gt;since&lt;/code&gt; (the &lt;code&gt;next&lt;/code&gt; of the previous answer, 0 at first), so several clients can poll one engine without taking each other's samples.</source>
      <translation>Через WebSocket клиент может подписаться на то, что выдаёт движок, вместо того чтобы опрашивать его: отфильтрованные или нефильтрованные отсчёты, ритмы, индексы, спектры, качество сигнала, статистику связи, события устройства и записи. Каждое разосланное сообщение называет свою тему ("push"), узел движка, сквозной номер своего первого отсчёта ("index") и своё время ("t"), так что клиент точно знает, какие отсчёты у него есть и не потерялись ли какие-то. Пример: &lt;code&gt;{"command": "subscribe", "topic": "filtered", "node": 0}&lt;/code&gt;. По HTTP команды grab принимают &lt;code&gt;since&lt;/code&gt; (&lt;code&gt;next&lt;/code&gt; из предыдущего ответа, в первый раз 0), так что несколько клиентов могут опрашивать один движок, не отбирая отсчёты друг у друга.</translation>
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
    <name>TalvimarkMainWindow</name>
    <message>
      <source>Open</source>
      <translation>Открыть</translation>
    </message>
    <message>
      <source>Quit</source>
      <translation>Выход</translation>
    </message>
    <message>
      <source>Внимание!</source>
      <translation>Внимание!</translation>
    </message>
    <message>
      <source>Вы хотите выйти из приложения?</source>
      <translation>Вы хотите выйти из приложения?</translation>
    </message>
    <message>
      <source>Yes</source>
      <translation>Да</translation>
    </message>
    <message>
      <source>No</source>
      <translation>Нет</translation>
    </message>
    <message>
      <source>Close</source>
      <translation>Закрыть</translation>
    </message>
    <message>
      <source>Are you sure you want to close TalvimarkPro?</source>
      <translation>Вы уверены, что хотите закрыть TalvimarkPro?</translation>
    </message>
    <message>
      <source>TalvimarkPro data</source>
      <translation>Данные TalvimarkPro</translation>
    </message>
    <message>
      <source>Language</source>
      <translation>Язык</translation>
    </message>
    <message>
      <source>To translate the app to the other language a restart is required. 
Restart now?</source>
      <translation>Чтобы перевести приложение на другой язык, требуется перезапуск. 
Перезапустить сейчас?</translation>
    </message>
    <message>
      <source>Cancel</source>
      <translation>Отмена</translation>
    </message>
    <message>
      <source>Not now</source>
      <translation>Не сейчас</translation>
    </message>
  </context>
  <context>
    <name>TalvimarkModel</name>
    <message>
      <source>Do not show this message again</source>
      <translation>Больше не показывать это сообщение</translation>
    </message>
    <message>
      <source>Рекомендованные настройки</source>
      <translation>Рекомендованные настройки</translation>
    </message>
    <message>
      <source>Применить настройки, рекомендованные для версии</source>
      <translation>Применить настройки, рекомендованные для версии</translation>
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
    <name>Version</name>
    <message>
      <source>Returns version of TalvimarkPro software</source>
      <translation>Возвращает версию программы TalvimarkPro</translation>
    </message>
    <message>
      <source>Application version</source>
      <translation>Версия приложения</translation>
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
