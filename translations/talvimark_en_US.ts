<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
  <context>
    <name>APIReferenceBuilder</name>
    <message>
      <source>Arguments</source>
      <translation>Arguments</translation>
    </message>
    <message>
      <source>Returns</source>
      <translation>Returns</translation>
    </message>
    <message>
      <source>Usage</source>
      <translation>Usage</translation>
    </message>
    <message>
      <source>or</source>
      <translation>or</translation>
    </message>
  </context>
  <context>
    <name>BasePropertyView</name>
    <message>
      <source>Set default to</source>
      <translation>Set default to</translation>
    </message>
  </context>
  <context>
    <name>ChannelStatusView</name>
    <message>
      <source>Signal quality</source>
      <translation>Signal quality</translation>
    </message>
  </context>
  <context>
    <name>CustomValuesView</name>
    <message>
      <source>Custom</source>
      <translation>Custom</translation>
    </message>
  </context>
  <context>
    <name>GeneratorPanel</name>
    <message>
      <source>Generator</source>
      <translation>Generator</translation>
    </message>
  </context>
  <context>
    <name>GeneratorType</name>
    <message>
      <source>Sine</source>
      <translation>Sine</translation>
    </message>
    <message>
      <source>Saw</source>
      <translation>Saw</translation>
    </message>
    <message>
      <source>Random</source>
      <translation>Random</translation>
    </message>
    <message>
      <source>Meander</source>
      <translation>Square</translation>
    </message>
    <message>
      <source>DoubleSine</source>
      <translation>Double sine</translation>
    </message>
    <message>
      <source>ModulatedSine</source>
      <translation>Modulated sine</translation>
    </message>
    <message>
      <source>ECG</source>
      <translation>ECG</translation>
    </message>
  </context>
  <context>
    <name>Generic</name>
    <message>
      <source>Other</source>
      <translation>Other</translation>
    </message>
    <message>
      <source>Annotations</source>
      <translation>Annotations</translation>
    </message>
    <message>
      <source>Scale</source>
      <translation>Scale</translation>
    </message>
    <message>
      <source>View</source>
      <translation>View</translation>
    </message>
    <message>
      <source>uV</source>
      <translation>uV</translation>
    </message>
    <message>
      <source>mV</source>
      <translation>mV</translation>
    </message>
    <message>
      <source>ms</source>
      <translation>ms</translation>
    </message>
    <message>
      <source>m</source>
      <translation>m</translation>
    </message>
    <message>
      <source>s</source>
      <translation>s</translation>
    </message>
    <message>
      <source>this app is already running</source>
      <translation>this app is already running</translation>
    </message>
    <message>
      <source>these apps are already running</source>
      <translation>these apps are already running</translation>
    </message>
    <message>
      <source>Cannot start because</source>
      <translation>Cannot start because</translation>
    </message>
    <message>
      <source>1.Common</source>
      <translation>Common</translation>
    </message>
    <message>
      <source>2.DataProcessing</source>
      <translation>Data processing</translation>
    </message>
    <message>
      <source>3.UI</source>
      <translation>Interface</translation>
    </message>
    <message>
      <source>6.VirtualDevices</source>
      <translation>Virtual devices</translation>
    </message>
    <message>
      <source>High pass filter</source>
      <translation>High pass filter</translation>
    </message>
    <message>
      <source>Low pass filter</source>
      <translation>Low pass filter</translation>
    </message>
    <message>
      <source>Band stop filter</source>
      <translation>Band stop filter</translation>
    </message>
    <message>
      <source>Secondary band stop filter</source>
      <translation>Secondary band stop filter</translation>
    </message>
    <message>
      <source>4.Meditation</source>
      <translation>Meditation</translation>
    </message>
    <message>
      <source>5.Concentration</source>
      <translation>Concentration</translation>
    </message>
    <message>
      <source>Updating UI</source>
      <translation>Updating UI</translation>
    </message>
    <message>
      <source>Horizontal scale</source>
      <translation>Horizontal scale</translation>
    </message>
    <message>
      <source>Vertical scale</source>
      <translation>Vertical scale</translation>
    </message>
    <message>
      <source>VirtualDevices</source>
      <translation>Virtual devices</translation>
    </message>
    <message>
      <source>SignalType</source>
      <translation>Signal type</translation>
    </message>
    <message>
      <source>GeneratorSamplingRate</source>
      <translation>Sampling rate</translation>
    </message>
    <message>
      <source>GeneratorAmplitude</source>
      <translation>Amplitude</translation>
    </message>
    <message>
      <source>GeneratorBaseFrequency</source>
      <translation>Base frequency</translation>
    </message>
    <message>
      <source>GeneratorSecondFrequency</source>
      <translation>Second frequency</translation>
    </message>
    <message>
      <source>GeneratorFrequencyIncrement</source>
      <translation>Frequency increment</translation>
    </message>
    <message>
      <source>GeneratorECGbpm</source>
      <translation>Heart rate</translation>
    </message>
    <message>
      <source>GeneratorECGHRV</source>
      <translation>Heart rate variability</translation>
    </message>
    <message>
      <source>GeneratorChannelNames</source>
      <translation>Channel names</translation>
    </message>
    <message>
      <source>EDFPath</source>
      <translation>EDF file</translation>
    </message>
    <message>
      <source>Hz</source>
      <translation>Hz</translation>
    </message>
    <message>
      <source>bpm</source>
      <translation>bpm</translation>
    </message>
    <message>
      <source>Language</source>
      <translation>Language</translation>
    </message>
    <message>
      <source>StartWithWindows</source>
      <translation>Start with the system</translation>
    </message>
    <message>
      <source>StartDeviceSearchOnStartup</source>
      <translation>Search for devices at start</translation>
    </message>
    <message>
      <source>AdvancedSettings</source>
      <translation>Advanced settings</translation>
    </message>
    <message>
      <source>HPF</source>
      <translation>High pass filter</translation>
    </message>
    <message>
      <source>LPF</source>
      <translation>Low pass filter</translation>
    </message>
    <message>
      <source>BSF</source>
      <translation>Band stop filter</translation>
    </message>
    <message>
      <source>BSF2</source>
      <translation>Secondary band stop filter</translation>
    </message>
    <message>
      <source>HPFOrder</source>
      <translation>High pass filter order</translation>
    </message>
    <message>
      <source>LPFOrder</source>
      <translation>Low pass filter order</translation>
    </message>
    <message>
      <source>FullScreen</source>
      <translation>Full screen</translation>
    </message>
    <message>
      <source>VisualYScale</source>
      <translation>Vertical scale</translation>
    </message>
    <message>
      <source>VisualXSeconds</source>
      <translation>Horizontal scale</translation>
    </message>
    <message>
      <source>VisualYOfflineScaleMKVPerMM</source>
      <translation>Vertical scale of recordings</translation>
    </message>
    <message>
      <source>VisualXOfflineMMPerSecond</source>
      <translation>Horizontal scale of recordings</translation>
    </message>
    <message>
      <source>VisualAntialiasing</source>
      <translation>Antialiasing</translation>
    </message>
    <message>
      <source>VisualRawGraphicMode</source>
      <translation>Steps between samples</translation>
    </message>
    <message>
      <source>CheckForNewVersion</source>
      <translation>Check for new versions</translation>
    </message>
    <message>
      <source>ForcedVersionCheck</source>
      <translation>Always check for new versions</translation>
    </message>
    <message>
      <source>DeviceDebug</source>
      <translation>Virtual devices</translation>
    </message>
    <message>
      <source>RecordRawEDFAlongside</source>
      <translation>Also record unfiltered data (BDF)</translation>
    </message>
    <message>
      <source>RecordTDFAlongside</source>
      <translation>Also record a text data file</translation>
    </message>
    <message>
      <source>ServiceAppMode</source>
      <translation>Service mode</translation>
    </message>
    <message>
      <source>SyncRecords</source>
      <translation>Synchronise records</translation>
    </message>
    <message>
      <source>MeditationChannels</source>
      <translation>Meditation channels</translation>
    </message>
    <message>
      <source>MeditationLowThresholdHistory</source>
      <translation>Meditation low threshold history</translation>
    </message>
    <message>
      <source>MeditationTopThresholdHistory</source>
      <translation>Meditation top threshold history</translation>
    </message>
    <message>
      <source>MeditationSmoothing</source>
      <translation>Meditation smoothing</translation>
    </message>
    <message>
      <source>MeditationLimitTo100</source>
      <translation>Limit meditation to 100</translation>
    </message>
    <message>
      <source>MeditationMinFrequency</source>
      <translation>Meditation lowest frequency</translation>
    </message>
    <message>
      <source>MeditationMaxFrequency</source>
      <translation>Meditation highest frequency</translation>
    </message>
    <message>
      <source>ConcentrationChannels</source>
      <translation>Concentration channels</translation>
    </message>
    <message>
      <source>ConcentrationLowThresholdHistory</source>
      <translation>Concentration low threshold history</translation>
    </message>
    <message>
      <source>ConcentrationTopThresholdHistory</source>
      <translation>Concentration top threshold history</translation>
    </message>
    <message>
      <source>ConcentrationSmoothing</source>
      <translation>Concentration smoothing</translation>
    </message>
    <message>
      <source>ConcentrationLimitTo100</source>
      <translation>Limit concentration to 100</translation>
    </message>
    <message>
      <source>SpectrumWindowSizeSeconds</source>
      <translation>Spectrum window</translation>
    </message>
    <message>
      <source>SpectrumWindowOverlapSeconds</source>
      <translation>Spectrum step</translation>
    </message>
    <message>
      <source>SpectrumHammingWindowPercent</source>
      <translation>Hamming window share</translation>
    </message>
    <message>
      <source>QuillarborServer</source>
      <translation>Portal address</translation>
    </message>
    <message>
      <source>RecordSpectrumsFile</source>
      <translation>Record a spectrum file</translation>
    </message>
    <message>
      <source>AllowMultipleDevices</source>
      <translation>Allow several devices</translation>
    </message>
    <message>
      <source>MultipleDevices</source>
      <translation>Number of devices</translation>
    </message>
    <message>
      <source>SimulateBle</source>
      <translation>Simulated Bluetooth devices</translation>
    </message>
    <message>
      <source>CinchwaveKeyFile</source>
      <translation>Belt key file</translation>
    </message>
    <message>
      <source>Use simulated Bluetooth LE devices instead of the adapter</source>
      <translation>Use simulated Bluetooth LE devices instead of the adapter</translation>
    </message>
    <message>
      <source>Key file of the belt's signed commands (empty: built-in keys)</source>
      <translation>Key file of the belt's signed commands (empty: built-in keys)</translation>
    </message>
    <message>
      <source>mkV/mm</source>
      <translation>µV/mm</translation>
    </message>
    <message>
      <source>mm/s</source>
      <translation>mm/s</translation>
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
      <translation>Returns all available commands with their descriptions and arguments</translation>
    </message>
  </context>
  <context>
    <name>LinkStatsView</name>
    <message>
      <source>Link</source>
      <translation>Link</translation>
    </message>
    <message>
      <source>%1 of %2 Hz, %3 packets lost of %4 (%5 %)</source>
      <translation>%1 of %2 Hz, %3 packets lost of %4 (%5 %)</translation>
    </message>
  </context>
  <context>
    <name>MentalStatePanel</name>
    <message>
      <source>Cannot open file for reading:</source>
      <translation>Cannot open file for reading:</translation>
    </message>
    <message>
      <source>Channel amount doesn't match other files:</source>
      <translation>Channel amount doesn't match other files:</translation>
    </message>
    <message>
      <source>Duration should be at least 10 seconds:</source>
      <translation>Duration should be at least 10 seconds:</translation>
    </message>
    <message>
      <source>Sampling rate should be the same as in current device:</source>
      <translation>Sampling rate should be the same as in current device:</translation>
    </message>
    <message>
      <source>At least 2 states are required for recognition</source>
      <translation>At least 2 states are required for recognition</translation>
    </message>
    <message>
      <source>Press on a state circle to start recording</source>
      <translation>Press on a state circle to start recording</translation>
    </message>
    <message>
      <source>Cannot create training file sequence</source>
      <translation>Cannot create training file sequence</translation>
    </message>
    <message>
      <source>The states could not be told apart well enough</source>
      <translation>The states could not be told apart well enough</translation>
    </message>
    <message>
      <source>Starting</source>
      <translation>Starting</translation>
    </message>
    <message>
      <source>Independent components</source>
      <translation>Independent components</translation>
    </message>
    <message>
      <source>Feature vectors</source>
      <translation>Feature vectors</translation>
    </message>
    <message>
      <source>Training</source>
      <translation>Training</translation>
    </message>
    <message>
      <source>Validation</source>
      <translation>Validation</translation>
    </message>
    <message>
      <source>Finished</source>
      <translation>Finished</translation>
    </message>
    <message>
      <source>Cancelled</source>
      <translation>Cancelled</translation>
    </message>
    <message>
      <source>Record 10 seconds of each state, then train. Recognition starts when every state is told apart well enough.</source>
      <translation>Record 10 seconds of each state, then train. Recognition starts when every state is told apart well enough.</translation>
    </message>
    <message>
      <source>Train and recognise</source>
      <translation>Train and recognise</translation>
    </message>
    <message>
      <source>Stop</source>
      <translation>Stop</translation>
    </message>
    <message>
      <source>State %1</source>
      <translation>State %1</translation>
    </message>
    <message>
      <source>%v %</source>
      <translation>%v %</translation>
    </message>
    <message>
      <source>Record</source>
      <translation>Record</translation>
    </message>
    <message>
      <source>Record %1 seconds of this state</source>
      <translation>Record %1 seconds of this state</translation>
    </message>
    <message>
      <source>Erase</source>
      <translation>Erase</translation>
    </message>
    <message>
      <source>Recording...</source>
      <translation>Recording...</translation>
    </message>
    <message>
      <source>Recorded</source>
      <translation>Recorded</translation>
    </message>
    <message>
      <source>Not recorded</source>
      <translation>Not recorded</translation>
    </message>
    <message>
      <source>Training: %1</source>
      <translation>Training: %1</translation>
    </message>
    <message>
      <source>Not recognising</source>
      <translation>Not recognising</translation>
    </message>
    <message>
      <source>Waiting for the signal...</source>
      <translation>Waiting for the signal...</translation>
    </message>
    <message>
      <source>Training accepted</source>
      <translation>Training accepted</translation>
    </message>
    <message>
      <source>Training refused: %1</source>
      <translation>Training refused: %1</translation>
    </message>
    <message>
      <source>Training stopped</source>
      <translation>Training stopped</translation>
    </message>
    <message>
      <source>Recording of state %1 did not complete</source>
      <translation>Recording of state %1 did not complete</translation>
    </message>
    <message>
      <source>Recording: %1 of %2 s</source>
      <translation>Recording: %1 of %2 s</translation>
    </message>
  </context>
  <context>
    <name>RhythmBarsView</name>
    <message>
      <source>Rhythms</source>
      <translation>Rhythms</translation>
    </message>
  </context>
  <context>
    <name>RhythmHistoryView</name>
    <message>
      <source>Rhythms over time</source>
      <translation>Rhythms over time</translation>
    </message>
  </context>
  <context>
    <name>SpecialPropertyView</name>
    <message>
      <source>Open</source>
      <translation>Open</translation>
    </message>
  </context>
  <context>
    <name>SpectrumView</name>
    <message>
      <source>Spectrum</source>
      <translation>Spectrum</translation>
    </message>
  </context>
  <context>
    <name>Subscribe</name>
    <message>
      <source>Pushes need a WebSocket connection: send this command over WebSocket</source>
      <translation>Pushes need a WebSocket connection: send this command over WebSocket</translation>
    </message>
    <message>
      <source>Provide 'topic', one of: %1</source>
      <translation>Provide 'topic', one of: %1</translation>
    </message>
    <message>
      <source>Unknown topic '%1', use one of: %2</source>
      <translation>Unknown topic '%1', use one of: %2</translation>
    </message>
    <message>
      <source>WebSocket only. Starts pushing the chosen data of one node to this connection as soon as the engine produces it (not on request), e.g. {"command":"subscribe","topic":"filtered","node":"0"}. Each pushed message has 'push' (the topic), 'node', 'index' (running index of its first sample since the device started, so gaps show lost samples) and 't' (time, ms since the epoch) besides its data. A client that does not read its pushes fast enough gets one message {"push":"dropped"} and no more pushes.</source>
      <translation>WebSocket only. Starts pushing the chosen data of one node to this connection as soon as the engine produces it (not on request), e.g. {"command":"subscribe","topic":"filtered","node":"0"}. Each pushed message has 'push' (the topic), 'node', 'index' (running index of its first sample since the device started, so gaps show lost samples) and 't' (time, ms since the epoch) besides its data. A client that does not read its pushes fast enough gets one message {"push":"dropped"} and no more pushes.</translation>
    </message>
    <message>
      <source>One of: %1</source>
      <translation>One of: %1</translation>
    </message>
    <message>
      <source>[Optional] Engine index, 0 by default</source>
      <translation>[Optional] Engine index, 0 by default</translation>
    </message>
    <message>
      <source>the subscribed topic</source>
      <translation>the subscribed topic</translation>
    </message>
    <message>
      <source>the subscribed node</source>
      <translation>the subscribed node</translation>
    </message>
  </context>
  <context>
    <name>Unsubscribe</name>
    <message>
      <source>WebSocket only. Stops the pushes of one topic of one node to this connection, or all of its pushes when no topic is given, e.g. {"command":"unsubscribe","topic":"filtered"}. Pushes already on their way may still arrive.</source>
      <translation>WebSocket only. Stops the pushes of one topic of one node to this connection, or all of its pushes when no topic is given, e.g. {"command":"unsubscribe","topic":"filtered"}. Pushes already on their way may still arrive.</translation>
    </message>
    <message>
      <source>[Optional] The topic to stop; all topics when absent</source>
      <translation>[Optional] The topic to stop; all topics when absent</translation>
    </message>
    <message>
      <source>[Optional] Engine index, 0 by default</source>
      <translation>[Optional] Engine index, 0 by default</translation>
    </message>
    <message>
      <source>number of subscriptions stopped</source>
      <translation>number of subscriptions stopped</translation>
    </message>
  </context>
  <context>
    <name>main</name>
    <message>
      <source>Полный путь до файла</source>
      <translation>Full path to the file</translation>
    </message>
    <message>
      <source>Открывает файл расположенный в &lt;path-to-file&gt;.</source>
      <translation>Opens the file located at &lt;path-to-file&gt;.</translation>
    </message>
    <message>
      <source>Console window with debug info</source>
      <translation>Console window with debug info</translation>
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
      <translation>Russian</translation>
    </message>
  </context>
</TS>
